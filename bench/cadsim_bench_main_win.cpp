// cadsim_bench.exe: what automation calls across processes cost under wine,
// and how long a program takes from start to end. Not a test: it prints
// numbers. Run it through tools/bench-com.
//
//   cadsim_bench.exe [calls]     (default 5000)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "cadsim/com_server_win.h"
#include "cadsim/drawing.h"
#include "cadsim/stand_in_process_win.h"
#include "cadsim/stand_in_win.h"
#include "cadsim/stopwatch_win.h"
#include "common/automation/cad_model.h"
#include "common/automation/call_thread_win.h"
#include "common/automation/com_dispatch_win.h"
#include "common/automation/com_failure_win.h"
#include "common/automation/com_owners_win.h"
#include "common/base/error_state.h"
#include "common/base/utf16_win.h"
#include "common/base/win_resources_win.h"

namespace titleblock {

namespace {

cadsim::Drawing BenchDrawing(std::int32_t document_type) {
  cadsim::Drawing drawing;
  drawing.document_type = document_type;
  drawing.full_name = "C:\\bench\\Rahmen.dft";
  cadsim::Sheet sheet{.name = "Blatt 1"};
  for (int index = 0; index < 200; ++index) {
    std::string id = "T";
    id += std::to_string(index);
    sheet.text_boxes.push_back({.id = id});
  }
  drawing.sheets.push_back(sheet);
  return drawing;
}

double TimeGets(const Object& application, int calls) {
  Stopwatch watch;
  for (int call = 0; call < calls; ++call) application->Get(members::kActiveDocumentType);
  return watch.Milliseconds();
}

void Report(const char* what, double milliseconds, int count, const char* unit) {
  std::printf("%-56s %9.1f ms  %10.4f ms/%s\n", what, milliseconds, milliseconds / count, unit);
}

Object TextBoxes(const Object& application) {
  // GetObject is a macro of <windows.h>: the members are read directly here.
  const Object document = application->Get(members::kActiveDocument).ToObject();
  const Object sheets = document->Get(members::kSheets).ToObject();
  Value first_sheet{std::string{"Blatt 1"}};
  const Object sheet = sheets->Get(members::kDefaultMember, first_sheet, PassBy::Value).ToObject();
  return sheet->Get(members::kTextBoxes).ToObject();
}

double TimeEnumeration(const Object& collection) {
  Stopwatch watch;
  auto elements = collection->Enumerate();
  Value element;
  while (elements->Next(element)) {
  }
  return watch.Milliseconds();
}

// The same walk with one element per Next, as a plain For Each makes it.
double TimeEnumerationOneByOne(const Object& collection) {
  Stopwatch watch;
  IDispatch* dispatch = dynamic_cast<ComDispatch&>(*collection).get();
  DISPPARAMS none{};
  Variant enumerator;
  ThrowIfFailed(dispatch->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                 &none, enumerator.put(), nullptr, nullptr));
  ComPtr<IEnumVARIANT> elements;
  ThrowIfFailed(V_UNKNOWN(&enumerator.get())->QueryInterface(IID_IEnumVARIANT, elements.put_void()));
  for (Variant element; elements->Next(1, element.put(), nullptr) == S_OK;) {
  }
  return watch.Milliseconds();
}

double TimeProgram(const wchar_t* name) {
  const std::wstring folder = cadsim::StandInExecutable().substr(0, cadsim::StandInExecutable().rfind(L'\\') + 1);
  Stopwatch watch;
  KernelHandle program = cadsim::StartProcess(folder + name, {});
  WaitForSingleObject(program.get(), INFINITE);
  return watch.Milliseconds();
}

void Bench(int calls) {
  {
    cadsim::Application in_memory{BenchDrawing(members::kDrawingDocumentType)};
    const Object direct = in_memory.Root();
    Report("Get, in-memory object", TimeGets(direct, calls), calls, "call");
    const Object in_process{std::make_shared<ComDispatch>(cadsim::Serve(direct))};
    Report("Get, over COM in one process", TimeGets(in_process, calls), calls, "call");
  }
  {
    Stopwatch start;
    cadsim::StandInProcess stand_in{cadsim::DrawingToJson(BenchDrawing(members::kDrawingDocumentType))};
    Report("stand-in start until ready", start.Milliseconds(), 1, "start");
    const Object application = AttachRunningObject(kCadProgId);
    Report("Get, over COM across processes", TimeGets(application, calls), calls, "call");
    {
      // As the programs make it: on their call thread, the program's thread waiting.
      const CallThread call_thread;
      const Object through_thread = AttachRunningObject(kCadProgId);
      Report("Get, across processes through the programs' call thread", TimeGets(through_thread, calls), calls, "call");
    }
    Report("enumerate 200 text boxes across processes, batches", TimeEnumeration(TextBoxes(application)), 200,
           "element");
    Report("enumerate 200 text boxes across processes, one by one", TimeEnumerationOneByOne(TextBoxes(application)),
           200, "element");
  }
  {
    // The stand-in's side of each Get: from the request's arrival at its
    // message loop to its answer, COM's unpacking and packing and its call
    // log included, as it measures it itself.
    const std::wstring serve_time = cadsim::TemporaryPath();
    cadsim::StandInProcess stand_in{cadsim::DrawingToJson(BenchDrawing(members::kDrawingDocumentType)),
                                    {L"--serve-time-out", serve_time}};
    const Object application = AttachRunningObject(kCadProgId);
    TimeGets(application, calls);
    stand_in.Quit();
    long long requests = 0;
    double milliseconds = 0;
    std::istringstream(cadsim::ReadTextFile(Utf8FromWide(serve_time))) >> requests >> milliseconds;
    DeleteFileW(serve_time.c_str());
    Report("Get, the stand-in's side of each request", milliseconds, static_cast<int>(requests), "request");
  }
  {
    cadsim::StandInProcess stand_in{cadsim::DrawingToJson(BenchDrawing(3))};
    constexpr int kRuns = 5;
    double zelvik = 0, pranmor = 0;
    for (int run = 0; run < kRuns; ++run) zelvik += TimeProgram(L"zelvik.exe");
    for (int run = 0; run < kRuns; ++run) pranmor += TimeProgram(L"pranmor.exe");
    Report("zelvik.exe start to end, active document no drawing", zelvik, kRuns, "run");
    Report("pranmor.exe start to end, active document no drawing", pranmor, kRuns, "run");
  }
}

}  // namespace

}  // namespace titleblock

int wmain(int count, wchar_t** arguments) {
  using namespace titleblock;
  const int calls = count > 1 ? std::max(1, _wtoi(arguments[1])) : 5000;
  ComInitialization com;
  try {
    Bench(calls);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "cadsim_bench: %s (0x%08lX)\n", DescriptionWithPlace(failure).c_str(),
                 static_cast<unsigned long>(failure.number));
    return 1;
  }
  return 0;
}
