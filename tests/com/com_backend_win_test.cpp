// The COM backend against the stand-in running as a process of its own: every
// operation of the automation objects across processes, as the programs make them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "cadsim/drawing.h"
#include "cadsim/stand_in_process_win.h"
#include "cadsim/stand_in_win.h"
#include "common/cad_model.h"
#include "common/call_thread_win.h"
#include "common/codepage_win.h"
#include "common/com_dispatch_win.h"
#include "common/com_message_filter_win.h"
#include "common/error_state.h"
#include "tests/support/failure_of.h"

namespace titleblock {

namespace {

using Texts = std::vector<std::string>;
using cadsim::Drawing;
using cadsim::Fault;
using cadsim::Sheet;
using cadsim::TextBox;

Drawing Fixture() {
  Drawing drawing{.full_name = "C:\\Pläne\\Welle ä.dft"};
  drawing.sheets.push_back(
      Sheet{.name = "Blatt 1",
            .text_boxes = {TextBox{.id = "T1", .text = "Maßstab"}, TextBox{.id = "T2"}, TextBox{.id = "T3"}},
            .single_texts = {cadsim::SingleText{.id = "S1", .text = "Einzel"}}});
  drawing.sheets.push_back(Sheet{.name = "Blatt 2"});
  return drawing;
}

Drawing WithTextBoxes(int count) {
  Drawing drawing = Fixture();
  drawing.sheets[0].text_boxes.clear();
  for (int index = 1; index <= count; ++index) {
    std::string id = "T";
    id += std::to_string(index);
    drawing.sheets[0].text_boxes.push_back(TextBox{.id = id});
  }
  return drawing;
}

Value Text(const char* text) { return Value{std::string{text}}; }

class ComBackend : public testing::Test {
 protected:
  // The calls go through a CallThread, as the programs make them.
  static void SetUpTestSuite() {
    calls_ = std::make_unique<CallThread>();
    stand_in_ = std::make_unique<cadsim::StandInProcess>(cadsim::DrawingToJson(Fixture()));
  }
  static void TearDownTestSuite() {
    stand_in_.reset();
    calls_.reset();
  }

  void SetUp() override { Load(Fixture()); }

  // The application object as the attach gives it, untyped.
  static Object Application() { return AttachRunningObject(kCadProgId); }

  void Load(const Drawing& drawing) {
    const std::wstring path = cadsim::TemporaryPath();
    cadsim::WriteTextFile(Utf8FromWide(path), cadsim::DrawingToJson(drawing));
    Value argument{Utf8FromWide(path)};
    Application()->Call(cadsim::controls::kLoadDrawing, argument, PassBy::Value);
    DeleteFileW(path.c_str());
  }

  Texts CallLog() {
    std::istringstream log{Application()->Call(cadsim::controls::kCallLog).ToText()};
    Texts lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  Drawing State() { return cadsim::DrawingFromJson(Application()->Call(cadsim::controls::kSaveState).ToText()); }

  Object Sheets() {
    const Object document = Application()->Get(members::kActiveDocument).ToObject();
    return document->Get(members::kSheets).ToObject();
  }

  Object Sheet(const char* name) {
    Value argument = Text(name);
    return Sheets()->Get(members::kDefaultMember, argument, PassBy::Value).ToObject();
  }

  Object TextBoxes() { return Sheet("Blatt 1")->Get(members::kTextBoxes).ToObject(); }

  Object TextBoxItem(const char* id) {
    Value argument = Text(id);
    return TextBoxes()->Call(names::kItem, argument, PassBy::Reference).ToObject();
  }

  static std::unique_ptr<CallThread> calls_;
  static std::unique_ptr<cadsim::StandInProcess> stand_in_;
};

std::unique_ptr<CallThread> ComBackend::calls_;
std::unique_ptr<cadsim::StandInProcess> ComBackend::stand_in_;

TEST_F(ComBackend, ReadsMembersByNumberWithAndWithoutAnArgument) {
  const Object application = Application();
  EXPECT_EQ(application->Get(members::kActiveDocumentType), Value{std::int32_t{2}});
  const Object document = application->Get(members::kActiveDocument).ToObject();
  EXPECT_EQ(document->Get(members::kFullName), Text("C:\\Pläne\\Welle ä.dft"));

  Value name = Text("Blatt 2");
  const Object sheet =
      document->Get(members::kSheets).ToObject()->Get(members::kDefaultMember, name, PassBy::Value).ToObject();
  EXPECT_EQ(sheet->Get(members::kSheetName), Text("Blatt 2"));
  EXPECT_EQ(CallLog(), (Texts{"application get 76", "application get 2", "document get 9", "document get 4197",
                              "sheets get 0 text:Blatt 2 byval", "sheet:Blatt 2 get 106"}));
}

TEST_F(ComBackend, WritesArriveByReferenceOrByValueAsPassed) {
  const Object box = TextBoxItem("T1");
  const Object format = box->Get(members::kTextBoxFormat).ToObject();
  Value text = Text("Länge");
  box->Put(members::kTextBoxText, text, PassBy::Reference);
  Value real{0.25};
  format->Put(members::kFormat1, real, PassBy::Value);
  Value real_by_reference{1.75};
  format->Put(members::kFormat19, real_by_reference, PassBy::Reference);
  Value font = Text("Courier");
  format->Put(members::kFormat8, font, PassBy::Reference);
  Value flag{true};
  format->Put(members::kFormat5, flag, PassBy::Reference);
  Value whole{std::int32_t{-3}};
  box->Put(members::kTextBox23, whole, PassBy::Value);

  const Texts log = CallLog();
  const Texts writes(log.end() - 6, log.end());
  EXPECT_EQ(writes, (Texts{"textbox:Blatt 1/T1 put 31 text:Länge byref", "format:Blatt 1/T1 put 1 r8:0.25 byval",
                           "format:Blatt 1/T1 put 19 r8:1.75 byref", "format:Blatt 1/T1 put 8 text:Courier byref",
                           "format:Blatt 1/T1 put 5 bool:true byref", "textbox:Blatt 1/T1 put 23 i4:-3 byval"}));
  const TextBox& stored = State().sheets[0].text_boxes[0];
  EXPECT_EQ(stored.text, "Länge");
  EXPECT_EQ(stored.format.at(members::kFormat1), Value{0.25});
  EXPECT_EQ(stored.format.at(members::kFormat19), Value{1.75});
  EXPECT_EQ(stored.format.at(members::kFormat5), Value{true});
  EXPECT_EQ(stored.own.at(members::kTextBox23), Value{std::int32_t{-3}});
}

TEST_F(ComBackend, ItemFindsAPresentIdAndFailsForAMissingOne) {
  EXPECT_EQ(TextBoxItem("T2")->Get(members::kTextBoxId), Text("T2"));
  EXPECT_EQ(CallLog().back(), "textbox:Blatt 1/T2 get 16487");

  const Failure missing = FailureOf([&] { TextBoxItem("T9"); });
  EXPECT_EQ(missing.number, hresults::kDispException);
  EXPECT_TRUE(missing.description.starts_with("no item T9 (raised at cadsim/drawing.cpp:")) << missing.description;
  EXPECT_EQ(CallLog().back(), "textboxes:Blatt 1 call Item text:T9 byref");
}

TEST_F(ComBackend, CountGivesTheCollectionsAnswer) {
  EXPECT_EQ(TextBoxes()->Call(names::kCount), Value{std::int32_t{3}});
  Drawing overridden = Fixture();
  overridden.count_overrides["textboxes:Blatt 1"] = 7;
  Load(overridden);
  EXPECT_EQ(TextBoxes()->Call(names::kCount), Value{std::int32_t{7}});
  EXPECT_EQ(CallLog().back(), "textboxes:Blatt 1 call Count");
}

// An item's members read in one go, as the export reads an ID and its value:
// the reads stop at the first that fails, which keeps its number, and no
// call is made after it.
TEST_F(ComBackend, ReadsInOneGoStopAtTheFirstThatFails) {
  constexpr MemberId kReads[] = {members::kTextBoxId, members::kTextBoxText, members::kTextBoxId};
  const struct {
    const char* name;
    std::optional<Fault> fault;
    std::size_t read;
    Texts calls_of_the_item;
  } cases[] = {
      {"all read",
       std::nullopt,
       3,
       {"textbox:Blatt 1/T1 get 16487", "textbox:Blatt 1/T1 get 31", "textbox:Blatt 1/T1 get 16487"}},
      {"the second fails",
       Fault{.object = "textbox:Blatt 1/T1", .call = "get 31", .number = hresults::kFail},
       1,
       {"textbox:Blatt 1/T1 get 16487", "textbox:Blatt 1/T1 get 31"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drawing drawing = Fixture();
    if (c.fault) drawing.faults.push_back(*c.fault);
    Load(drawing);
    const Reads reads = ReadEach(AsRole(TextBoxItem("T1"), roles::kTextBoxItem), kReads);
    ASSERT_EQ(reads.values.size(), c.read);
    EXPECT_EQ(reads.values[0], Text("T1"));
    EXPECT_EQ(reads.failure.has_value(), c.fault.has_value());
    if (c.fault) {
      EXPECT_EQ(FailureOf([&] { (void)reads.At(1); }).number, hresults::kFail);
    }
    Texts of_the_item;
    for (const std::string& line : CallLog())
      if (line.starts_with("textbox:Blatt 1/T1 get")) of_the_item.push_back(line);
    EXPECT_EQ(of_the_item, c.calls_of_the_item);
  }
}

TEST_F(ComBackend, EnumerationVisitsEveryItemOnceInOrder) {
  for (int count : {0, 1, 40}) {
    SCOPED_TRACE(count);
    Load(WithTextBoxes(count));
    Texts ids;
    Enumeration boxes = Enumerate(TextBoxes(), &roles::kTextBoxItem);
    for (Object box; boxes.Next(box);) ids.push_back(box->Get(members::kTextBoxId).ToText());
    Texts expected;
    for (const TextBox& box : WithTextBoxes(count).sheets[0].text_boxes) expected.push_back(box.id);
    EXPECT_EQ(ids, expected);
  }
}

// A move that fails after 20 of 30 elements: the server hands over the
// elements of the failing batch and the failure after them, or, answering as
// some servers do, the error alone for that batch of 16, which the backend
// then asks for one element at a time: either way the enumeration ends with
// the failure after the 20 elements a one-by-one walk would have given.
TEST_F(ComBackend, AFailedMoveArrivesAfterTheElementsTheServerHandedOver) {
  for (const bool failed_batch_empty : {false, true}) {
    SCOPED_TRACE(failed_batch_empty);
    Drawing drawing = WithTextBoxes(30);
    drawing.faults.push_back(
        Fault{.object = "textboxes:Blatt 1", .call = "next", .number = hresults::kFail, .from = 20});
    drawing.failed_batch_empty = failed_batch_empty;
    Load(drawing);
    Texts ids;
    Enumeration boxes = Enumerate(TextBoxes(), &roles::kTextBoxItem);
    const Failure failure = FailureOf([&] {
      for (Object box; boxes.Next(box);) ids.push_back(box->Get(members::kTextBoxId).ToText());
    });
    Texts expected;
    for (const TextBox& box : WithTextBoxes(20).sheets[0].text_boxes) expected.push_back(box.id);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(failure.number, hresults::kFail);
  }
}

// Wine answers a QueryInterface that a busy server turned away with
// E_NOINTERFACE, as for an interface the object lacks (measured: 0x80004002
// at once, the server's message filter asked); GetActiveObject gives
// RPC_E_CALL_REJECTED. Each is waited out like any other call, and an
// interface the object truly lacks is still told apart after the wait.
TEST_F(ComBackend, TakingAnObjectAsItsRoleWaitsOutABusyApplication) {
  const struct {
    const char* name;
    int after_calls;  // the calls the stand-in serves before it turns busy
    std::function<bool()> taken;
  } cases[] = {
      {"the attach", 0, [] { return static_cast<bool>(AttachRunningObject(kCadProgId)); }},
      {"a sheet as DrawingSheet", 3, [this] { return static_cast<bool>(Sheet("Blatt 1")->As(roles::kDrawingSheet)); }},
      {"a collection's enumerator", 5,
       [this] {
         Object first;
         Enumeration boxes = Enumerate(TextBoxes(), &roles::kTextBoxItem);
         return boxes.Next(first) && first;
       }},
      {"an interface the object lacks", 1,
       [this] { return !Application()->Get(members::kActiveDocument).ToObject()->As(roles::kTextBoxItem); }},
  };
  for (const auto& [name, after_calls, taken] : cases) {
    SCOPED_TRACE(name);
    Drawing drawing = Fixture();
    drawing.busy = cadsim::Busy{.after_calls = after_calls, .for_ms = 1000};
    Load(drawing);
    const Failure failure = FailureOf([&] { EXPECT_TRUE(taken()); });
    EXPECT_EQ(failure.number, 0) << std::hex << failure.number << " " << failure.description;
    EXPECT_GT(State().busy->turned_away, 0);
  }
}

TEST_F(ComBackend, ARoleIsTakenOnlyByTheObjectsOfThatRole) {
  const Object application = Application();
  const Object typed = AsRole(application, roles::kCadApplication);
  EXPECT_EQ(typed->Get(members::kActiveDocumentType), Value{std::int32_t{2}});
  EXPECT_FALSE(application->As(roles::kDrawingDocument));
  EXPECT_EQ(FailureOf([&] { AsRole(Sheet("Blatt 1"), roles::kTextBoxItem); }).number, errors::kTypeMismatch);
  EXPECT_TRUE(TextBoxItem("T1")->As(roles::kTextBoxItem));
  const Texts log = CallLog();
  EXPECT_NE(std::ranges::find(log, "application as DrawingDocument"), log.end());
  EXPECT_NE(std::ranges::find(log, "sheet:Blatt 1 as TextBoxItem"), log.end());
}

struct FaultCase {
  const char* name;
  Fault fault;
  std::function<void()> call;
};

TEST_F(ComBackend, EachFailureArrivesWithItsNumber) {
  const FaultCase cases[] = {
      {"a read", Fault{.object = "application", .call = "get 76", .number = hresults::kFail},
       [this] { Application()->Get(members::kActiveDocumentType); }},
      {"a read with argument",
       Fault{.object = "sheets", .call = "get 0", .number = static_cast<std::int32_t>(0x8007000E)},
       [this] { Sheet("Blatt 1"); }},
      {"a write", Fault{.object = "textbox:Blatt 1/T1", .call = "put 31", .number = hresults::kDispException},
       [this] {
         Value text = Text("x");
         TextBoxItem("T1")->Put(members::kTextBoxText, text, PassBy::Reference);
       }},
      {"a small number of ours",
       Fault{.object = "textboxes:Blatt 1", .call = "call Count", .number = errors::kOverflow},
       [this] { TextBoxes()->Call(names::kCount); }},
      {"the start of an enumeration", Fault{.object = "sheets", .call = "enumerate", .number = hresults::kAccessDenied},
       [this] { Sheets()->Enumerate(); }},
  };
  for (const FaultCase& fault_case : cases) {
    SCOPED_TRACE(fault_case.name);
    Drawing drawing = Fixture();
    drawing.faults.push_back(fault_case.fault);
    Load(drawing);
    const Failure failure = FailureOf(fault_case.call);
    EXPECT_EQ(failure.number, fault_case.fault.number);
    EXPECT_TRUE(failure.description.starts_with("injected fault: ")) << failure.description;
  }
}

TEST_F(ComBackend, FailuresOfTheObjectModelItselfKeepTheirNumbers) {
  EXPECT_EQ(FailureOf([&] { Application()->Get(12345); }).number, hresults::kMemberNotFound);
  EXPECT_EQ(FailureOf([&] { Application()->Call("Frobnicate"); }).number,
            static_cast<std::int32_t>(DISP_E_UNKNOWNNAME));
  EXPECT_EQ(FailureOf([&] { Sheets()->Get(members::kDefaultMember); }).number, hresults::kBadParamCount);
}

// A busy server's rejection reaches the client in one of two ways: COM asks
// the client's message filter (RetryRejectedCall), as Windows does, or hands
// RPC_E_CALL_REJECTED to the caller, as wine does. Either way the call is
// made again until it is served, by rejection or by answer RETRYLATER.
TEST_F(ComBackend, ACallTurnedAwayByABusyApplicationIsMadeAgainUntilItIsServed) {
  const struct {
    const char* name;
    cadsim::Busy busy;
  } cases[] = {
      {"rejected for three calls", {.calls = 3}},
      {"rejected for 1.5 s", {.for_ms = 1500}},
      {"retry later for three calls", {.calls = 3, .retry_later = true}},
  };
  for (const auto& [name, busy] : cases) {
    SCOPED_TRACE(name);
    Drawing drawing = Fixture();
    drawing.busy = busy;
    Load(drawing);
    const int asked_before = calls_->filter().retries_asked();
    const Failure failure =
        FailureOf([&] { EXPECT_EQ(TextBoxItem("T1")->Get(members::kTextBoxText), Text("Maßstab")); });
    EXPECT_EQ(failure.number, 0) << std::hex << failure.number << " " << failure.description;
    const int turned_away = State().busy->turned_away;
    EXPECT_GT(turned_away, 0);
    if (busy.calls > 0) {
      EXPECT_EQ(turned_away, busy.calls);
    }
    const int asked = calls_->filter().retries_asked() - asked_before;
    EXPECT_TRUE(asked == 0 || asked >= turned_away) << "the filter asked for some rejections only: " << asked;
  }
}

// Canary of wine's own behaviour: wine hands a rejection to the caller and
// never asks the message filter. It guards the retry in CallWhileBusy, which
// is the one that waits under wine; should wine start asking the filter,
// this fails, and the filter's wait is the one the tests then exercise.
TEST_F(ComBackend, WineCanaryRejectionsReachTheCallerNotTheFilter) {
  Drawing drawing = Fixture();
  drawing.busy = cadsim::Busy{.calls = 3};
  Load(drawing);
  const int asked_before = calls_->filter().retries_asked();
  EXPECT_EQ(TextBoxItem("T1")->Get(members::kTextBoxText), Text("Maßstab"));
  EXPECT_EQ(calls_->filter().retries_asked(), asked_before);
}

// An application that takes a call and answers it only after a while,
// without turning it away: the call waits for the answer, within the wait.
TEST_F(ComBackend, ACallHeldByTheApplicationIsAnsweredWhenItComes) {
  Drawing drawing = Fixture();
  drawing.busy = cadsim::Busy{.after_calls = 2, .for_ms = 1500, .hangs = true};
  Load(drawing);
  const DWORD started = GetTickCount();
  EXPECT_EQ(TextBoxItem("T1")->Get(members::kTextBoxText), Text("Maßstab"));
  EXPECT_GE(GetTickCount() - started, 1400u);
  EXPECT_EQ(State().busy->turned_away, 0);
}

// The main thread's processor time so far, in milliseconds.
std::uint64_t ThreadTimeMs() {
  FILETIME created, ended, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
  const auto ms = [](const FILETIME& time) {
    return ((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) / 10000;
  };
  return ms(kernel) + ms(user);
}

// A WM_QUIT posted while the program waits for a call: the wait goes on for
// the answer without waking for the quit again and again, and the quit is
// posted again once the run is over, for the program's last loop.
TEST(CallThreadWait, AQuitDuringTheWaitNeitherSpinsNorGetsLost) {
  const CallThread calls;
  PostQuitMessage(7);
  const std::uint64_t before = ThreadTimeMs();
  bool answered = false;
  OnCallThread([&] {
    Sleep(1500);
    answered = true;
  });
  EXPECT_TRUE(answered);
  EXPECT_LT(ThreadTimeMs() - before, 500U) << "the wait spun at full speed after the quit";
  MSG message;
  EXPECT_EQ(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), FALSE) << "held back during the run";
  calls.PostQuitSeenDuringCalls();
  ASSERT_NE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), FALSE);
  EXPECT_EQ(message.wParam, 7U);
}

TEST(RetryDelay, GrowsWithTheTimeWaitedAndEndsAfterAMinute) {
  const struct {
    DWORD waited;
    std::optional<DWORD> delay;
  } cases[] = {{0, 100},      {150, 100},    {1000, 500},           {3000, 1500},
               {10000, 2000}, {59999, 2000}, {60000, std::nullopt}, {600000, std::nullopt}};
  for (const auto& [waited, delay] : cases) EXPECT_EQ(RetryDelay(waited, 60000), delay) << waited;
  EXPECT_EQ(RetryDelay(1500, 2000), 750U) << "a wait set shorter by policy";
  EXPECT_EQ(RetryDelay(2000, 2000), std::nullopt);
}

TEST_F(ComBackend, ASecondStandInRefusesToStart) {
  const std::wstring drawing = cadsim::TemporaryPath();
  cadsim::WriteTextFile(Utf8FromWide(drawing), cadsim::DrawingToJson(Fixture()));
  EXPECT_EQ(cadsim::RunStandIn({drawing}), cadsim::kExitRefused);
  DeleteFileW(drawing.c_str());
  EXPECT_EQ(Application()->Get(members::kActiveDocumentType), Value{std::int32_t{2}});
}

// The stand-in ending in mid-call, as a crash does: the calls that were
// made to it fail as a lost connection, the one in progress and those after.
TEST(StandInGone, CallsFailAsALostConnection) {
  Drawing drawing = Fixture();
  drawing.faults.push_back(
      Fault{.object = "textboxes:Blatt 1", .call = "call Count", .number = hresults::kDisconnected, .ends = true});
  cadsim::StandInProcess stand_in{cadsim::DrawingToJson(drawing)};
  const Object document = AttachRunningObject(kCadProgId)->Get(members::kActiveDocument).ToObject();
  Value name = Text("Blatt 1");
  const Object sheet =
      document->Get(members::kSheets).ToObject()->Get(members::kDefaultMember, name, PassBy::Value).ToObject();
  const Object boxes = sheet->Get(members::kTextBoxes).ToObject();
  const Failure during = FailureOf([&] { boxes->Call(names::kCount); });
  const Failure after = FailureOf([&] { sheet->Get(members::kSheetName); });
  for (const Failure& failure : {during, after}) {
    EXPECT_EQ(failure.kind, FailureKind::ConnectionLost) << std::hex << failure.number << " " << failure.description;
  }
  EXPECT_EQ(stand_in.Quit(), cadsim::kExitCrashed);
}

}  // namespace

}  // namespace titleblock
