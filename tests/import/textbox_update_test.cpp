#include "import/textbox_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cadsim/drawing.h"
#include "common/automation/cad_model.h"

namespace titleblock {

namespace {

using Texts = std::vector<std::string>;

// A sheet "Blatt 1" with the text box T1, reached the way the import run
// reaches it; the call log starts after that.
struct OneTextBox {
  cadsim::Application application;
  Object sheet;
  ErrorState errors;

  explicit OneTextBox(const std::function<void(cadsim::TextBox&)>& adjust = {}) : application(Drawing(adjust)) {
    Value name{std::string{"Blatt 1"}};
    const Object document = GetObject(application.Root(), members::kActiveDocument);
    sheet = GetObject(document, members::kSheets)->Get(members::kDefaultMember, name, PassBy::Value).ToObject();
    application.ClearCalls();
  }
  static cadsim::Drawing Drawing(const std::function<void(cadsim::TextBox&)>& adjust) {
    cadsim::TextBox box{.id = "T1", .text = "alt"};
    if (adjust) adjust(box);
    return cadsim::Drawing{.sheets = {cadsim::Sheet{.name = "Blatt 1", .text_boxes = {box}}}};
  }
  cadsim::TextBox& Box() { return application.drawing().sheets[0].text_boxes[0]; }
  // The text box found as the import run finds it, then updated.
  void Update(const std::string& id, const std::string& value) {
    Object text_box;
    errors.attempt([&] {
      Value argument{id};
      const Object found =
          GetObject(sheet, members::kTextBoxes)->Call(names::kItem, argument, PassBy::Reference).ToObject();
      text_box = AsRole(found, roles::kTextBoxItem);
    });
    if (text_box) pranmor::UpdateTextBox(errors, text_box, value);
  }
  // The members written, as "format 19" or "textbox 20", in order.
  Texts Writes() const {
    Texts writes;
    for (const cadsim::Call& call : application.calls()) {
      if (!call.call.starts_with("put ")) continue;
      writes.push_back(call.object.substr(0, call.object.find(':')) + " " + call.call.substr(4));
    }
    return writes;
  }
};

TEST(UpdateTextBox, ReadsTheKeptValuesInTableOrderAndWritesThemBackWithMember19First) {
  OneTextBox fixture;
  const cadsim::TextBox before = fixture.Box();
  fixture.Update("T1", "neu");

  const Texts expected{
      "sheet:Blatt 1 get 8193",
      "textboxes:Blatt 1 call Item text:T1 byref",
      "textbox:Blatt 1/T1 as TextBoxItem",
      "textbox:Blatt 1/T1 get 10",
      "format:Blatt 1/T1 as TextBoxFormat",
      "format:Blatt 1/T1 get 1",
      "format:Blatt 1/T1 get 8",
      "format:Blatt 1/T1 get 19",
      "format:Blatt 1/T1 get 2",
      "format:Blatt 1/T1 get 12",
      "format:Blatt 1/T1 get 16",
      "format:Blatt 1/T1 get 15",
      "format:Blatt 1/T1 get 5",
      "format:Blatt 1/T1 get 17",
      "textbox:Blatt 1/T1 get 20",
      "textbox:Blatt 1/T1 get 13",
      "textbox:Blatt 1/T1 get 14",
      "textbox:Blatt 1/T1 get 23",
      "textbox:Blatt 1/T1 get 30",
      "textbox:Blatt 1/T1 put 31 text:neu byref",
      "format:Blatt 1/T1 put 19 r8:1 byref",
      "format:Blatt 1/T1 put 1 r8:0.35 byval",
      "format:Blatt 1/T1 put 8 text:Arial byref",
      "format:Blatt 1/T1 put 2 r8:0 byref",
      "format:Blatt 1/T1 put 12 i4:1 byval",
      "format:Blatt 1/T1 put 16 r8:2.5 byref",
      "format:Blatt 1/T1 put 15 r8:0.8 byref",
      "format:Blatt 1/T1 put 5 bool:false byref",
      "format:Blatt 1/T1 put 17 r8:0.1 byref",
      "textbox:Blatt 1/T1 put 20 r8:0.12 byref",
      "textbox:Blatt 1/T1 put 13 r8:0.05 byref",
      "textbox:Blatt 1/T1 put 14 r8:0.02 byref",
      "textbox:Blatt 1/T1 put 23 i4:3 byval",
      "textbox:Blatt 1/T1 put 30 i4:0 byval",
  };
  EXPECT_EQ(fixture.application.CallTexts(), expected);
  EXPECT_FALSE(fixture.errors.failed());
  EXPECT_EQ(fixture.Box().text, "neu");
  EXPECT_EQ(fixture.Box().format, before.format);
  EXPECT_EQ(fixture.Box().own, before.own);
}

TEST(UpdateTextBox, HoldsEachValueAsItsKindAndWritesSixteenBitValuesAs32Bit) {
  OneTextBox fixture([](cadsim::TextBox& box) {
    box.format[members::kFormat12] = 2.5;  // a half goes to the even integer
    box.own[members::kTextBox23] = std::string{"3.5"};
    box.own[members::kTextBox30] = std::int16_t{-4};
    box.format[members::kFormat1] = std::int32_t{3};
    box.format[members::kFormat8] = std::int32_t{42};
    box.format[members::kFormat5] = std::int32_t{1};
  });
  fixture.Update("T1", "neu");

  const Texts texts = fixture.application.CallTexts();
  for (const char* line : {"format:Blatt 1/T1 put 12 i4:2 byval", "textbox:Blatt 1/T1 put 23 i4:4 byval",
                           "textbox:Blatt 1/T1 put 30 i4:-4 byval", "format:Blatt 1/T1 put 1 r8:3 byval",
                           "format:Blatt 1/T1 put 8 text:42 byref", "format:Blatt 1/T1 put 5 bool:true byref"})
    EXPECT_NE(std::ranges::find(texts, line), texts.end()) << line;
  EXPECT_FALSE(fixture.errors.failed());
}

TEST(UpdateTextBox, AnIdTheSheetLacksChangesNothingAndLeavesNoError) {
  OneTextBox fixture;
  const cadsim::TextBox before = fixture.Box();
  fixture.Update("T9", "neu");

  EXPECT_EQ(fixture.application.CallTexts(),
            (Texts{"sheet:Blatt 1 get 8193", "textboxes:Blatt 1 call Item text:T9 byref"}));
  EXPECT_FALSE(fixture.errors.failed());
  EXPECT_EQ(fixture.Box(), before);
}

TEST(UpdateTextBox, AnEmptyValueEmptiesTheTextAndKeepsTheValues) {
  OneTextBox fixture;
  const cadsim::TextBox before = fixture.Box();
  fixture.Update("T1", "");

  EXPECT_EQ(fixture.Box().text, "");
  EXPECT_EQ(fixture.Box().format, before.format);
  EXPECT_EQ(fixture.Box().own, before.own);
  EXPECT_FALSE(fixture.errors.failed());
}

// Solid Edge still busy when the wait for the format object or a kept value
// ran out: nothing is written, so that the text write cannot reset values
// that could not be put back, and no further call is made.
TEST(UpdateTextBox, AReadWithoutAnswerStopsBeforeTheTextIsWritten) {
  const cadsim::Fault faults[] = {
      {.object = "textbox:Blatt 1/T1", .call = "get 10"},
      {.object = "format:Blatt 1/T1", .call = "as TextBoxFormat"},
      {.object = "format:Blatt 1/T1", .call = "get 8"},
      {.object = "textbox:Blatt 1/T1", .call = "get 30"},
  };
  for (cadsim::Fault fault : faults) {
    SCOPED_TRACE(fault.object + " " + fault.call);
    fault.number = hresults::kCallRejected;
    OneTextBox fixture;
    fixture.application.drawing().faults = {fault};
    const cadsim::TextBox before = fixture.Box();
    fixture.Update("T1", "neu");

    EXPECT_EQ(fixture.Box(), before);
    EXPECT_EQ(fixture.Writes(), Texts{});
    EXPECT_TRUE(fixture.errors.no_answer());
    EXPECT_EQ(fixture.application.calls().back().object + " " + fixture.application.calls().back().call,
              fault.object + " " + fault.call)
        << "a call after the one that gave no answer";
  }
}

// Whatever fails after the lookup, every further call is still made, only
// values actually read are written back, and the failure stays pending.
struct FailingCase {
  std::string name;
  std::function<void(cadsim::TextBox&)> adjust;
  std::vector<cadsim::Fault> faults;
  Texts writes;
  std::string text;
  friend void PrintTo(const FailingCase& c, std::ostream* out) { *out << c.name; }
};

const Texts kAllFormatWrites{"format 19", "format 1",  "format 8", "format 2", "format 12",
                             "format 16", "format 15", "format 5", "format 17"};
const Texts kOwnWrites{"textbox 20", "textbox 13", "textbox 14", "textbox 23", "textbox 30"};

Texts Concat(std::initializer_list<Texts> parts) {
  Texts all;
  for (const Texts& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Texts Without(Texts texts, const std::string& removed) {
  std::erase(texts, removed);
  return texts;
}

class UpdateTextBoxFailing : public testing::TestWithParam<FailingCase> {};

TEST_P(UpdateTextBoxFailing, MakesEveryOtherCallAndWritesBackOnlyWhatItRead) {
  const FailingCase& c = GetParam();
  OneTextBox fixture(c.adjust);
  fixture.application.drawing().faults = c.faults;
  const cadsim::TextBox before = fixture.Box();
  fixture.Update("T1", "neu");

  EXPECT_EQ(fixture.Writes(), c.writes);
  EXPECT_EQ(fixture.Box().text, c.text);
  EXPECT_TRUE(fixture.errors.failed());
  // Every value written back that the drawing took is the box's own value from before.
  Texts restored = c.writes;
  for (const cadsim::Fault& fault : c.faults)
    std::erase(restored, fault.object.substr(0, fault.object.find(':')) + " " + fault.call.substr(4));
  for (const auto& [member, value] : fixture.Box().format) {
    if (std::ranges::find(restored, "format " + std::to_string(member)) != restored.end()) {
      EXPECT_EQ(value, before.format.at(member)) << "format member " << member;
    }
  }
  for (const auto& [member, value] : fixture.Box().own) {
    if (std::ranges::find(restored, "textbox " + std::to_string(member)) != restored.end()) {
      EXPECT_EQ(value, before.own.at(member)) << "own member " << member;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateTextBoxFailing,
    testing::Values(FailingCase{"NoFormatObject",
                                [](cadsim::TextBox& box) { box.has_format = false; },
                                {},
                                Concat({{"textbox 31"}, kOwnWrites}),
                                "neu"},
                    FailingCase{"SixteenBitValueOutOfRange",
                                [](cadsim::TextBox& box) { box.format[members::kFormat12] = std::int32_t{40000}; },
                                {},
                                Concat({{"textbox 31"}, Without(kAllFormatWrites, "format 12"), kOwnWrites}),
                                "neu"},
                    FailingCase{"OwnSixteenBitValueOutOfRange",
                                [](cadsim::TextBox& box) { box.own[members::kTextBox30] = -32769.0; },
                                {},
                                Concat({{"textbox 31"}, kAllFormatWrites, Without(kOwnWrites, "textbox 30")}),
                                "neu"},
                    FailingCase{"ValueNotConvertible",
                                [](cadsim::TextBox& box) { box.format[members::kFormat19] = std::string{"breit"}; },
                                {},
                                Concat({{"textbox 31"}, Without(kAllFormatWrites, "format 19"), kOwnWrites}),
                                "neu"},
                    FailingCase{"ReadFails",
                                {},
                                {cadsim::Fault{.object = "format:Blatt 1/T1", .call = "get 8"}},
                                Concat({{"textbox 31"}, Without(kAllFormatWrites, "format 8"), kOwnWrites}),
                                "neu"},
                    FailingCase{"TextWriteFails",
                                {},
                                {cadsim::Fault{.object = "textbox:Blatt 1/T1", .call = "put 31"}},
                                Concat({{"textbox 31"}, kAllFormatWrites, kOwnWrites}),
                                "alt"},
                    FailingCase{"FirstWriteBackFails",
                                {},
                                {cadsim::Fault{.object = "format:Blatt 1/T1", .call = "put 19"}},
                                Concat({{"textbox 31"}, kAllFormatWrites, kOwnWrites}),
                                "neu"}),
    [](const testing::TestParamInfo<FailingCase>& info) { return info.param.name; });

}  // namespace

}  // namespace titleblock
