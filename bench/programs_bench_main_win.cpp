// programs_bench.exe: what the real zelvik.exe and pranmor.exe cost on a
// large drawing, against the stand-in over COM across processes under wine.
// Not a test: it prints numbers. Run it through tools/bench-programs.
//
//   programs_bench.exe <work folder> [items [rounds]]     (default 2000 items on 10 sheets, 2 rounds)
//
// The drawings: `items` items, text boxes, single and triple texts mixed
// 40/30/30 on each sheet, then a quarter as many of each kind alone.
// Each drawing is measured in four ways, each run against a stand-in started
// afresh on it, the first three taking the shortest of a few rounds:
// - the program itself, from its process start to its end (wall time), with
//   the stand-in's call log;
// - the same program's Main run inside this process over the same COM
//   transport, with memory files and a progress window that only records:
//   the time its automation calls take (its own logic adds microseconds);
// - that Main once more with the real progress window and files;
// - the program once more with wine's rpc trace on, whose lines
//   tools/bench-programs counts: every round trip the program makes to
//   another process, COM's own ones included.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cadsim/drawing.h"
#include "cadsim/stand_in_process_win.h"
#include "cadsim/stand_in_win.h"
#include "cadsim/stopwatch_win.h"
#include "common/cad_model.h"
#include "common/codepage_win.h"
#include "common/com_dispatch_win.h"
#include "common/com_resources_win.h"
#include "common/connection.h"
#include "common/error_state.h"
#include "common/platform_win.h"
#include "common/titleblock_file.h"
#include "export/start.h"
#include "import/start.h"
#include "tests/support/fake_platform.h"

namespace {

constexpr int kSheets = 10;
constexpr DWORD kProgramTimeoutMs = 15 * 60 * 1000;

struct Mix {
  std::string name;
  int text_boxes, single_texts, triple_texts;  // per sheet
  int Items() const { return kSheets * (text_boxes + single_texts + triple_texts); }
};

// "<prefix><number>", put together by appending: gcc 12 warns wrongly about
// a literal added to a temporary string.
std::string Numbered(std::string prefix, int number) {
  prefix += std::to_string(number);
  return prefix;
}

cadsim::Drawing BenchDrawing(const Mix& mix, const std::string& full_name) {
  cadsim::Drawing drawing;
  drawing.full_name = full_name;
  int number = 0;
  for (int index = 1; index <= kSheets; ++index) {
    cadsim::Sheet sheet{.name = Numbered("Blatt ", index)};
    for (int item = 0; item < mix.text_boxes; ++item, ++number)
      sheet.text_boxes.push_back({.id = Numbered("T", number), .text = Numbered("Rahmen ", number)});
    for (int item = 0; item < mix.single_texts; ++item, ++number)
      sheet.single_texts.push_back({.id = Numbered("S", number), .text = Numbered("Name ", number)});
    for (int item = 0; item < mix.triple_texts; ++item, ++number)
      sheet.triple_texts.push_back(
          {.id = Numbered("Q", number), .texts = {Numbered("A", number), Numbered("Erstausgabe ", number), "2026-12-22"}});
    drawing.sheets.push_back(std::move(sheet));
  }
  return drawing;
}

// What the import writes: every text with " neu" added.
cadsim::Drawing Edited(cadsim::Drawing drawing) {
  for (cadsim::Sheet& sheet : drawing.sheets) {
    for (cadsim::TextBox& box : sheet.text_boxes) box.text += " neu";
    for (cadsim::SingleText& single : sheet.single_texts) single.text += " neu";
    for (cadsim::TripleText& triple : sheet.triple_texts)
      for (std::string& text : triple.texts) text += " neu";
  }
  return drawing;
}

std::string TitleBlockFileOf(const cadsim::Drawing& drawing) {
  MemoryFileSystem files;
  TitleBlockWriter writer{files};
  const std::string path = TitleBlockPath(drawing.full_name);
  writer.Open(path);
  writer.WriteHeader();
  for (const TitleBlockRecord& record : cadsim::TitleBlockRecordsOf(drawing)) writer.WriteRecord(record);
  writer.Close();
  return files.files.at(path);
}

std::string ReadBytes(const std::wstring& path) { return cadsim::ReadTextFile(Utf8FromWide(path)); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A line of the call log as "<object> <call>[ <argument>[ <pass>]]", where
// the call is "get N", "put N", "call Name", "enumerate", "next" or "as Role".
struct LoggedCall {
  std::string object, call;
};

LoggedCall Parse(const std::string& line) {
  for (const char* verb : {" get ", " put ", " call ", " as "}) {
    const std::size_t at = line.find(verb);
    if (at != std::string::npos) {
      const std::size_t name_end = line.find(' ', at + std::strlen(verb));
      return {line.substr(0, at), line.substr(at + 1, name_end == std::string::npos ? std::string::npos
                                                                                      : name_end - at - 1)};
    }
  }
  const std::size_t at = line.rfind(' ');
  return {line.substr(0, at), line.substr(at + 1)};
}

struct CallCount {
  std::size_t logged = 0;  // lines of the stand-in's call log
  // What those lines cost the program in requests to the stand-in: a call by
  // name asks for the name's number first (GetIDsOfNames); an enumeration
  // fetches 16 elements per request, and the log has one "next" per element
  // plus one for each batch that came out short, of which the client asks one
  // more after the last: L lines of one enumeration are ceil((L-1)/16)+1 requests.
  std::size_t requests = 0;
};

CallCount CountCalls(const std::vector<std::string>& log) {
  CallCount count;
  std::map<std::string, std::size_t> nexts_of_enumeration;  // by object, since its "enumerate"
  const auto add_batches = [&](std::size_t nexts) {
    if (nexts > 0) count.requests += (nexts - 1 + 15) / 16 + 1;
  };
  for (const std::string& line : log) {
    if (line.empty()) continue;
    ++count.logged;
    const LoggedCall call = Parse(line);
    if (call.call == "next") {
      ++nexts_of_enumeration[call.object];
      continue;
    }
    if (call.call == "enumerate") {
      add_batches(nexts_of_enumeration[call.object]);
      nexts_of_enumeration[call.object] = 0;
    }
    count.requests += call.call.starts_with("call") ? 2 : 1;
  }
  for (const auto& [object, nexts] : nexts_of_enumeration) add_batches(nexts);
  return count;
}

std::wstring ProgramPath(const wchar_t* name) {
  const std::wstring stand_in = cadsim::StandInExecutable();
  return stand_in.substr(0, stand_in.rfind(L'\\') + 1) + name;
}

// Starts `program` without arguments, with wine's rpc trace on when
// `traced`; gives its run time from the start to its end.
double TimeProgram(const std::wstring& program, bool traced = false) {
  wchar_t debug[256] = L"";
  GetEnvironmentVariableW(L"WINEDEBUG", debug, 256);
  if (traced) SetEnvironmentVariableW(L"WINEDEBUG", L"-all,trace+rpc");
  Stopwatch watch;
  KernelHandle process;
  try {
    process = cadsim::StartProcess(program, {});
  } catch (const Failure&) {
    if (traced) SetEnvironmentVariableW(L"WINEDEBUG", debug);
    throw;
  }
  if (traced) SetEnvironmentVariableW(L"WINEDEBUG", debug);
  if (WaitForSingleObject(process.get(), kProgramTimeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 1);
    Fail(error::kInvalidCall, Utf8FromWide(program) + " did not end (a message box?)");
  }
  const double milliseconds = watch.Milliseconds();
  DWORD exit_code = 0;
  GetExitCodeProcess(process.get(), &exit_code);
  if (exit_code != 0) Fail(error::kInvalidCall, Utf8FromWide(program) + " ended with " + std::to_string(exit_code));
  return milliseconds;
}

// Wine writes a program's trace to the Unix standard error, which every
// process started here shares with this one. tools/bench-programs counts the
// round-trip lines between the two marks and leaves the number in a file
// named by the second mark, in the work folder.
std::size_t RoundTripsOf(const std::wstring& program, const std::string& work_folder) {
  static int runs = 0;
  const std::string name = "trips-" + std::to_string(++runs);
  const std::wstring file = WideFromUtf8(work_folder + "\\" + name);
  DeleteFileW(file.c_str());
  std::fprintf(stderr, "programs_bench: trace begins\n");
  std::fflush(stderr);
  TimeProgram(program, true);
  std::fprintf(stderr, "programs_bench: trace ends %s\n", name.c_str());
  std::fflush(stderr);
  for (int wait = 0; wait < 6000; ++wait) {
    const std::string count = GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES ? "" : ReadBytes(file);
    if (count.find('\n') != std::string::npos) {
      DeleteFileW(file.c_str());
      return std::stoul(count);
    }
    Sleep(10);
  }
  Fail(error::kInvalidCall, "no count of the trace: run this through tools/bench-programs");
}

struct Measured {
  double wall_ms = 0;        // the program from its start to its end
  double automation_ms = 0;  // its Main in this process: the automation calls alone
  double with_window_ms = 0;  // and with the progress window and the files
  CallCount calls;
  std::size_t round_trips = 0;  // in wine's trace
  bool as_expected = true;
};

enum class Which { Export, Import };

struct Scenario {
  Which which;
  cadsim::Drawing drawing;
  std::string title_block;         // put beside the drawing first, for the import
  cadsim::Drawing expected_after;  // the drawing when the program is done
};

// The stand-in on the scenario's drawing, with its title-block file in place.
struct Stage {
  std::wstring log_path = cadsim::TemporaryPath();
  std::wstring state_path = cadsim::TemporaryPath();
  std::optional<cadsim::StandInProcess> stand_in;

  explicit Stage(const Scenario& scenario) {
    const std::wstring file = WideFromUtf8(TitleBlockPath(scenario.drawing.full_name));
    DeleteFileW(file.c_str());
    if (scenario.which == Which::Import) cadsim::WriteTextFile(Utf8FromWide(file), scenario.title_block);
    stand_in.emplace(cadsim::DrawingToJson(scenario.drawing),
                     std::vector<std::wstring>{L"--log-out", log_path, L"--state-out", state_path});
  }
  ~Stage() {
    stand_in.reset();
    DeleteFileW(log_path.c_str());
    DeleteFileW(state_path.c_str());
  }
  void Quit() { stand_in->Quit(); }
};

const wchar_t* ProgramOf(Which which) { return which == Which::Export ? L"zelvik.exe" : L"pranmor.exe"; }

void RunMain(Which which, Platform& platform) {
  if (which == Which::Export) zelvik::Main(platform);
  else pranmor::Main(platform);
}

// The program itself; its call log and its result are checked each time.
double TimeProgramRun(const Scenario& scenario, Measured& measured) {
  Stage stage{scenario};
  const double milliseconds = TimeProgram(ProgramPath(ProgramOf(scenario.which)));
  stage.Quit();
  measured.calls = CountCalls(Lines(ReadBytes(stage.log_path)));
  const cadsim::Drawing after = cadsim::DrawingFromJson(ReadBytes(stage.state_path));
  bool as_expected = after.sheets == scenario.expected_after.sheets;
  if (scenario.which == Which::Export)
    as_expected = as_expected &&
                  ReadBytes(WideFromUtf8(TitleBlockPath(scenario.drawing.full_name))) == TitleBlockFileOf(scenario.drawing);
  measured.as_expected = measured.as_expected && as_expected;
  return milliseconds;
}

// The program's Main in this process, with files in memory and a window that
// only records.
double TimeAutomation(const Scenario& scenario, Measured& measured) {
  Stage stage{scenario};
  FakePlatform platform;
  platform.application = AttachRunningObject(kCadProgId);
  if (scenario.which == Which::Import)
    platform.file_system.files[TitleBlockPath(scenario.drawing.full_name)] = scenario.title_block;
  Stopwatch watch;
  RunMain(scenario.which, platform);
  const double milliseconds = watch.Milliseconds();
  measured.as_expected = measured.as_expected && platform.messages.empty();
  return milliseconds;
}

// The program's Main in this process with the real window and files.
double TimeWithWindow(const Scenario& scenario) {
  Stage stage{scenario};
  const bool exporting = scenario.which == Which::Export;
  WinPlatform platform{exporting ? zelvik::kProgramName : pranmor::kProgramName,
                       exporting ? zelvik::kProgressCaption : pranmor::kProgressCaption};
  Stopwatch watch;
  RunMain(scenario.which, platform);
  return watch.Milliseconds();
}

// Times are the shortest of `rounds` runs each, the three kinds of run taking
// turns, so that a slow moment of the machine weighs on none of them alone.
Measured Measure(const Scenario& scenario, const std::string& work_folder, int rounds) {
  Measured measured;
  constexpr double kNever = std::numeric_limits<double>::infinity();
  measured.wall_ms = measured.automation_ms = measured.with_window_ms = kNever;
  for (int round = 0; round < rounds; ++round) {
    measured.wall_ms = std::min(measured.wall_ms, TimeProgramRun(scenario, measured));
    measured.automation_ms = std::min(measured.automation_ms, TimeAutomation(scenario, measured));
    measured.with_window_ms = std::min(measured.with_window_ms, TimeWithWindow(scenario));
  }
  Stage stage{scenario};
  measured.round_trips = RoundTripsOf(ProgramPath(ProgramOf(scenario.which)), work_folder);
  return measured;
}

// One Get of a 32-bit integer across processes, as tools/bench-com measures it.
double MillisecondsPerGet(const cadsim::Drawing& drawing) {
  constexpr int kGets = 2000;
  cadsim::StandInProcess stand_in{cadsim::DrawingToJson(drawing)};
  const Object application = AttachRunningObject(kCadProgId);
  Stopwatch watch;
  for (int call = 0; call < kGets; ++call) application->Get(member::kActiveDocumentType);
  return watch.Milliseconds() / kGets;
}

double MillisecondsWithNothingToDo(Which which, const std::string& full_name) {
  cadsim::Drawing drawing;
  drawing.document_type = 3;  // not a drawing: the program ends after the attach
  drawing.full_name = full_name;
  cadsim::StandInProcess stand_in{cadsim::DrawingToJson(drawing)};
  constexpr int kRuns = 3;
  double total = 0;
  for (int run = 0; run < kRuns; ++run) total += TimeProgram(ProgramPath(ProgramOf(which)));
  return total / kRuns;
}

void PrintHeader(const char* title) {
  std::printf("\n%s\n", title);
  std::printf("  %-20s %5s %7s %7s %6s %8s %6s %7s %6s %8s %8s %8s\n", "drawing (10 sheets)", "items", "wall s",
              "calls", "/item", "requests", "/item", "trips", "/item", "calls s", "outside", "window");
}

void PrintRow(const std::string& name, int items, const Measured& m) {
  const double per = static_cast<double>(items);
  std::printf("  %-20s %5d %7.2f %7zu %6.2f %8zu %6.2f %7zu %6.2f %8.2f %6.0f %% %6.0f %%%s\n", name.c_str(), items,
              m.wall_ms / 1000, m.calls.logged, static_cast<double>(m.calls.logged) / per, m.calls.requests,
              static_cast<double>(m.calls.requests) / per, m.round_trips, static_cast<double>(m.round_trips) / per,
              m.automation_ms / 1000, 100.0 * (m.wall_ms - m.automation_ms) / m.wall_ms,
              100.0 * (m.with_window_ms - m.automation_ms) / m.wall_ms, m.as_expected ? "" : "  (result not as expected!)");
  std::fflush(stdout);
}

int Bench(const std::string& work_folder, int items, int rounds) {
  const std::string drawings = work_folder + "\\Zeichnungen";
  const std::string full_name = drawings + "\\Rahmen.dft";
  CreateDirectoryW(WideFromUtf8(drawings).c_str(), nullptr);
  // The mixed drawing has `items` items, 40 % text boxes and 30 % of each
  // other kind; a quarter as many items of one kind give the cost of each.
  const int per_sheet = std::max(3, items / kSheets), per_sheet_of_one_kind = std::max(1, per_sheet / 4);
  const int boxes = per_sheet * 2 / 5, singles = (per_sheet - boxes) / 2, triples = per_sheet - boxes - singles;
  const std::vector<Mix> mixes = {
      {Numbered("mixed ", boxes) + "/" + std::to_string(singles) + "/" + std::to_string(triples), boxes, singles,
       triples},
      {"text boxes only", per_sheet_of_one_kind, 0, 0},
      {"single texts only", 0, per_sheet_of_one_kind, 0},
      {"triple texts only", 0, 0, per_sheet_of_one_kind},
  };

  std::printf("one Get across processes: %.3f ms\n", MillisecondsPerGet(BenchDrawing(mixes[0], full_name)));
  std::printf("start to end with nothing to do (active document not a drawing): zelvik %.0f ms, pranmor %.0f ms\n",
              MillisecondsWithNothingToDo(Which::Export, full_name),
              MillisecondsWithNothingToDo(Which::Import, full_name));
  std::fflush(stdout);
  bool all_as_expected = true;
  for (const Which which : {Which::Export, Which::Import}) {
    PrintHeader(which == Which::Export ? "export: zelvik.exe writes one record per item"
                                       : "import: pranmor.exe applies one record per item");
    for (const Mix& mix : mixes) {
      const cadsim::Drawing drawing = BenchDrawing(mix, full_name);
      Scenario scenario{which, drawing, "", drawing};
      if (which == Which::Import) {
        scenario.expected_after = Edited(drawing);
        scenario.title_block = TitleBlockFileOf(scenario.expected_after);
      }
      const Measured measured = Measure(scenario, work_folder, rounds);
      all_as_expected = all_as_expected && measured.as_expected;
      PrintRow(mix.name, mix.Items(), measured);
    }
  }
  std::printf(
      "\ncalls:    lines of the stand-in's call log, each a call the program made (\"next\": one per element)\n"
      "requests: what those calls cost in requests to the stand-in: enumerations fetch 16 elements a time,\n"
      "          a call by name (\"Count\", \"Item\") asks for the name's number first\n"
      "trips:    round trips to other processes in wine's rpc trace: the requests, COM's own (a QueryInterface\n"
      "          for each enumerator, a release for each interface of every object the program let go)\n"
      "          and one or two to wine's service that keeps the running object table\n"
      "calls s:  the same Main run inside this benchmark over the same COM transport, with files in memory\n"
      "          and no window: the time of the automation calls as the caller sees them, transport included\n"
      "outside:  share of the wall time spent outside automation calls: (wall - calls s) / wall; process\n"
      "          start and end, the progress window, the file, the program's own work\n"
      "window:   the part of it that the progress window and the file take: that Main once more in this\n"
      "          benchmark, with the real window and files, less calls s, over wall\n");
  return all_as_expected ? 0 : 1;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  if (count < 2) {
    std::fputs("usage: programs_bench.exe <work folder> [items [rounds]]\n", stderr);
    return 2;
  }
  const int items = count > 2 ? std::max(kSheets, _wtoi(arguments[2])) : 2000;
  const int rounds = count > 3 ? std::max(1, _wtoi(arguments[3])) : 2;
  ComInitialization com;
  try {
    return Bench(Utf8FromWide(arguments[1]), items, rounds);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "programs_bench: %s (0x%08lX)\n", failure.description.c_str(),
                 static_cast<unsigned long>(failure.number));
    return 1;
  }
}
