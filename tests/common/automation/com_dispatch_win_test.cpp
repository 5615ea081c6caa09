// The COM client against the stand-in running as a process of its own: every
// operation of the automation objects across processes, as the programs make
// them; and within one process, the arguments by reference and the names.
#include "common/automation/com_dispatch_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "cadsim/com_server_win.h"
#include "cadsim/drawing.h"
#include "cadsim/stand_in_process_win.h"
#include "cadsim/stand_in_win.h"
#include "common/automation/cad_model.h"
#include "common/automation/call_thread_win.h"
#include "common/automation/com_dispatch_win.h"
#include "common/automation/com_message_filter_win.h"
#include "common/base/error_state.h"
#include "common/base/utf16_win.h"
#include "tests/common/automation/stand_in_backend_win.h"
#include "tests/support/failure_of.h"

namespace titleblock {

namespace {

class ComDispatchAcrossProcesses : public StandInBackend {};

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

TEST_F(ComDispatchAcrossProcesses, ReadsMembersByNumberWithAndWithoutAnArgument) {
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

TEST_F(ComDispatchAcrossProcesses, WritesArriveByReferenceOrByValueAsPassed) {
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

TEST_F(ComDispatchAcrossProcesses, ItemFindsAPresentIdAndFailsForAMissingOne) {
  EXPECT_EQ(TextBoxItem("T2")->Get(members::kTextBoxId), Text("T2"));
  EXPECT_EQ(CallLog().back(), "textbox:Blatt 1/T2 get 16487");

  const Failure missing = FailureOf([&] { TextBoxItem("T9"); });
  EXPECT_EQ(missing.number, hresults::kDispException);
  EXPECT_EQ(missing.description, "no item T9");
  EXPECT_TRUE(missing.source.starts_with("cadsim/drawing.cpp:")) << missing.source;
  EXPECT_EQ(CallLog().back(), "textboxes:Blatt 1 call Item text:T9 byref");
}

TEST_F(ComDispatchAcrossProcesses, CountGivesTheCollectionsAnswer) {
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
TEST_F(ComDispatchAcrossProcesses, ReadsInOneGoStopAtTheFirstThatFails) {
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

TEST_F(ComDispatchAcrossProcesses, EnumerationVisitsEveryItemOnceInOrder) {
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
TEST_F(ComDispatchAcrossProcesses, AFailedMoveArrivesAfterTheElementsTheServerHandedOver) {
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

TEST_F(ComDispatchAcrossProcesses, ARoleIsTakenOnlyByTheObjectsOfThatRole) {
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

TEST_F(ComDispatchAcrossProcesses, EachFailureArrivesWithItsNumber) {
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

TEST_F(ComDispatchAcrossProcesses, FailuresOfTheObjectModelItselfKeepTheirNumbers) {
  EXPECT_EQ(FailureOf([&] { Application()->Get(12345); }).number, hresults::kMemberNotFound);
  EXPECT_EQ(FailureOf([&] { Application()->Call("Frobnicate"); }).number,
            static_cast<std::int32_t>(DISP_E_UNKNOWNNAME));
  EXPECT_EQ(FailureOf([&] { Sheets()->Get(members::kDefaultMember); }).number, hresults::kBadParamCount);
}

// The stand-in ending in mid-call, as a crash does: the calls that were
// made to it fail as a lost connection, the one in progress and those after.
TEST(ComDispatchStandInGone, CallsFailAsALostConnection) {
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

// Records how each argument came and changes one passed by reference, as a
// server may.
class Amending final : public Dispatch {
 public:
  std::vector<PassBy> passes;

  Value Get(MemberId) override { return Value{}; }
  Value Get(MemberId, Value& argument, PassBy pass) override {
    Amend(argument, pass);
    return Value{std::string{"answer"}};
  }
  void Put(MemberId, Value& value, PassBy pass) override { Amend(value, pass); }
  Value Call(std::string_view) override { Fail(errors::kInvalidCall); }
  Value Call(std::string_view, Value& argument, PassBy pass) override {
    Amend(argument, pass);
    return Value{};
  }
  std::unique_ptr<ElementSource> Enumerate() override { Fail(errors::kInvalidCall); }
  Object As(const Role&) override { return Object{}; }

 private:
  void Amend(Value& argument, PassBy pass) {
    passes.push_back(pass);
    if (std::holds_alternative<double>(argument.storage()))
      argument = Value{argument.ToDouble() * 2};
    else
      argument = Value{argument.ToText() + " geändert"};
  }
};

TEST(ComDispatchInProcess, ACalleesChangeToAByReferenceArgumentComesBack) {
  auto amending = std::make_shared<Amending>();
  ComDispatch client{cadsim::Serve(Object{amending})};

  Value text{std::string{"Maß"}};
  EXPECT_EQ(client.Get(7, text, PassBy::Reference), Value{std::string{"answer"}});
  EXPECT_EQ(text, Value{std::string{"Maß geändert"}});
  Value real{1.25};
  client.Put(19, real, PassBy::Reference);
  EXPECT_EQ(real, Value{2.5});
  Value item{std::string{"T1"}};
  client.Call("Item", item, PassBy::Reference);
  EXPECT_EQ(item, Value{std::string{"T1 geändert"}});

  Value kept{std::string{"fest"}};
  client.Put(31, kept, PassBy::Value);
  EXPECT_EQ(kept, Value{std::string{"fest"}});
  EXPECT_EQ(amending->passes,
            (std::vector<PassBy>{PassBy::Reference, PassBy::Reference, PassBy::Reference, PassBy::Value}));
}

// An object that counts how often its names' numbers are asked for and
// hands everything else on to the object it stands for.
class CountingNames final : public IDispatch {
 public:
  explicit CountingNames(ComPtr<IDispatch> inner) : inner_(std::move(inner)) {}
  int asked = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IDispatch) return inner_->QueryInterface(iid, object);
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // lives on the test's stack
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* members) override {
    ++asked;
    return inner_->GetIDsOfNames(iid, names, count, locale, members);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override {
    return inner_->Invoke(member, iid, locale, flags, parameters, result, exception, argument_error);
  }

 private:
  ComPtr<IDispatch> inner_;
  ULONG references_ = 1;
};

TEST(ComDispatchInProcess, AsksForTheNumberOfEachNameOnce) {
  CountingNames counting{cadsim::Serve(Object{std::make_shared<Amending>()})};
  {
    ComDispatch client{ComPtr<IDispatch>::Retain(&counting)};
    for (int call = 0; call < 3; ++call) {
      Value item{std::string{"T1"}};
      client.Call("Item", item, PassBy::Reference);
    }
  }
  EXPECT_EQ(counting.asked, 1);
}

}  // namespace

}  // namespace titleblock
