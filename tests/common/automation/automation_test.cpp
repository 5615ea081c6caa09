#include "common/automation/automation.h"

#include <gtest/gtest.h>

#include <functional>

#include "cadsim/drawing.h"
#include "common/automation/cad_model.h"
#include "common/base/error_state.h"
#include "tests/support/failure_of.h"

namespace titleblock {

namespace {

struct Int32Case {
  Value value;
  std::int32_t expected;
};

TEST(AutomationValue, RealsAndTextsBecomeIntegersRoundedHalfToEven) {
  const Int32Case cases[] = {
      {Value{2.5}, 2},
      {Value{3.5}, 4},
      {Value{-2.5}, -2},
      {Value{-3.5}, -4},
      {Value{0.5}, 0},
      {Value{2.4999}, 2},
      {Value{2.5001}, 3},
      {Value{std::string{"12"}}, 12},
      {Value{std::string{" 12 "}}, 12},
      {Value{std::string{"12.5"}}, 12},
      {Value{true}, -1},
      {Value{}, 0},
      {Value{std::int16_t{-7}}, -7},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(value.ToInt32(), expected) << Describe(value);
    EXPECT_EQ(value.ToInt16(), expected) << Describe(value);
  }
}

TEST(AutomationValue, NarrowingTo16BitsFailsOutsideItsRange) {
  const std::pair<Value, std::int32_t> cases[] = {
      {Value{std::int32_t{32767}}, 0},
      {Value{std::int32_t{-32768}}, 0},
      {Value{std::int32_t{32768}}, errors::kOverflow},
      {Value{std::int32_t{-32769}}, errors::kOverflow},
      {Value{32767.5}, errors::kOverflow},
      {Value{-32768.5}, 0},
      {Value{1e10}, errors::kOverflow},
      {Value{std::string{"40000"}}, errors::kOverflow},
  };
  for (const auto& [value, number] : cases)
    EXPECT_EQ(FailureNumber([&value = value] { value.ToInt16(); }), number) << Describe(value);
  EXPECT_EQ(FailureNumber([] { Value{3e9}.ToInt32(); }), errors::kOverflow);
}

TEST(AutomationValue, KindsThatDoNotConvertAreATypeMismatch) {
  cadsim::Application application{cadsim::Drawing{}};
  const Value object{application.Root()};
  const std::function<void()> conversions[] = {
      [&] { object.ToInt32(); },
      [&] { object.ToInt16(); },
      [&] { object.ToDouble(); },
      [&] { object.ToText(); },
      [&] { object.ToBool(); },
      [] { Value{std::string{"zwölf"}}.ToInt32(); },
      [] { Value{std::string{""}}.ToDouble(); },
      [] { Value{std::int32_t{2}}.ToObject(); },
      [] { Value{std::string{"x"}}.ToObject(); },
  };
  for (const auto& conversion : conversions) EXPECT_EQ(FailureNumber(conversion), errors::kTypeMismatch);
  EXPECT_FALSE(Value{}.ToObject());
  EXPECT_EQ(object.ToObject().shared(), std::get<Object>(object.storage()).shared());
}

TEST(AutomationValue, TextsAndTruthValuesConvertTheWayTheRuntimeDoes) {
  EXPECT_EQ(Value{2.5}.ToText(), "2.5");
  EXPECT_EQ(Value{std::int32_t{-4}}.ToText(), "-4");
  EXPECT_EQ(Value{true}.ToText(), "True");
  EXPECT_TRUE(Value{std::string{"True"}}.ToBool());
  EXPECT_FALSE(Value{std::string{"0"}}.ToBool());
  EXPECT_TRUE(Value{std::int32_t{2}}.ToBool());
  EXPECT_DOUBLE_EQ(Value{std::string{"0.25"}}.ToDouble(), 0.25);
}

TEST(AutomationValue, EqualityKeepsTheKind) {
  EXPECT_EQ(Value{2.0}, Value{2.0});
  EXPECT_FALSE(Value{2.0} == Value{std::int32_t{2}});
  EXPECT_FALSE(Value{std::int16_t{2}} == Value{std::int32_t{2}});
  EXPECT_EQ(Describe(Value{std::string{"Maß"}}), "text:Maß");
}

TEST(AutomationObject, AnEmptyHandleFailsEveryOperation) {
  const Object nothing;
  EXPECT_EQ(FailureNumber([&] { nothing->Get(members::kSheetName); }), errors::kNoObject);
  EXPECT_EQ(FailureNumber([&] { AsRole(nothing, roles::kDrawingSheet); }), errors::kNoObject);
  EXPECT_EQ(FailureNumber([&] { GetText(nothing, members::kSheetName); }), errors::kNoObject);
  Object element;
  EXPECT_EQ(FailureNumber([&] { Enumeration{}.Next(element); }), errors::kNoObject);
}

TEST(AutomationObject, TakingAnObjectAsARoleItDoesNotPlayFails) {
  cadsim::Application application{cadsim::Drawing{.sheets = {cadsim::Sheet{.name = "Blatt 1"}}}};
  const Object root = application.Root();
  EXPECT_EQ(AsRole(root, roles::kCadApplication).shared(), root.shared());
  EXPECT_EQ(FailureNumber([&] { AsRole(root, roles::kDrawingDocument); }), errors::kTypeMismatch);

  const Object sheets = GetObject(GetObject(root, members::kActiveDocument), members::kSheets);
  Object element;
  Enumeration as_items = Enumerate(sheets, &roles::kTextBoxItem);
  EXPECT_EQ(FailureNumber([&] { as_items.Next(element); }), errors::kTypeMismatch);
  EXPECT_FALSE(element);
  Enumeration untyped = Enumerate(sheets, nullptr);
  ASSERT_TRUE(untyped.Next(element));
  EXPECT_EQ(GetText(element, members::kSheetName), "Blatt 1");
  EXPECT_FALSE(untyped.Next(element));
}

}  // namespace

// The HRESULTs by which COM tells that the server has gone or still turned
// the call away when the busy wait ran out, against their neighbours and the
// ordinary failures a working CAD application gives.
TEST(AutomationFailure, TellsALostConnectionAndNoAnswerFromAnOrdinaryFailure) {
  const struct {
    std::uint32_t result;
    FailureKind kind;
  } cases[] = {
      {0x80010108, FailureKind::ConnectionLost},  // RPC_E_DISCONNECTED
      {0x800706BA, FailureKind::ConnectionLost},  // RPC_S_SERVER_UNAVAILABLE
      {0x800706BE, FailureKind::ConnectionLost},  // RPC_S_CALL_FAILED
      {0x800706BF, FailureKind::ConnectionLost},  // RPC_S_CALL_FAILED_DNE
      {0x800401FD, FailureKind::ConnectionLost},  // CO_E_OBJNOTCONNECTED
      {0x80010007, FailureKind::ConnectionLost},  // RPC_E_SERVER_DIED
      {0x80010012, FailureKind::ConnectionLost},  // RPC_E_SERVER_DIED_DNE
      {0x80010006, FailureKind::ConnectionLost},  // RPC_E_CONNECTION_TERMINATED
      {0x80010001, FailureKind::NoAnswer},        // RPC_E_CALL_REJECTED: still busy when the wait ran out
      {0x8001010A, FailureKind::NoAnswer},        // RPC_E_SERVERCALL_RETRYLATER
      {0x80010002, FailureKind::NoAnswer},        // RPC_E_CALL_CANCELED: given up on, unanswered
      {0x80004002, FailureKind::Ordinary},        // E_NOINTERFACE: an answer, whatever wine means by it
      {0x80020009, FailureKind::Ordinary},        // DISP_E_EXCEPTION
      {0x80020003, FailureKind::Ordinary},        // DISP_E_MEMBERNOTFOUND
      {0x80004005, FailureKind::Ordinary},        // E_FAIL
      {0x800401E3, FailureKind::Ordinary},        // MK_E_UNAVAILABLE: nothing running to lose
      {0x000706BA, FailureKind::Ordinary},        // the Win32 code alone is no HRESULT
      {6, FailureKind::Ordinary},                 // a small number of ours
  };
  for (const auto& [result, kind] : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << result);
    const Failure failure = AutomationFailure(static_cast<std::int32_t>(result), "text");
    EXPECT_EQ(failure.kind, kind);
    EXPECT_EQ(static_cast<std::uint32_t>(failure.number), result);
    EXPECT_EQ(failure.description, "text");
  }
}

}  // namespace titleblock
