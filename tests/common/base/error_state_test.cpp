#include "common/base/error_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/failure_of.h"

namespace titleblock {

namespace {

using Trace = std::vector<std::string>;

// A list enumerator whose start or move at `fail_at` can fail.
struct ListEnumerator {
  using Element = std::string;

  std::vector<std::string> items;
  int fail_at = -1;
  std::size_t position = 0;

  bool Next(std::string& element) {
    if (static_cast<int>(position) == fail_at) Fail(errors::kBadRecord, "move failed");
    if (position == items.size()) return false;
    element = items[position++];
    return true;
  }
};

ListEnumerator Start(std::vector<std::string> items, bool start_fails = false, int fail_at = -1) {
  if (start_fails) Fail(errors::kTypeMismatch, "not a collection");
  return ListEnumerator{std::move(items), fail_at};
}

int FailingNumber(std::int32_t number) { Fail(number); }

struct Case {
  std::string name;
  std::function<void(ErrorState&, Trace&)> program;
  Trace trace;
  std::int32_t number;  // what the error state holds at the end
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ErrorStateCases : public testing::TestWithParam<Case> {};

TEST_P(ErrorStateCases, RunsLikeTheStatementLevelPolicy) {
  ErrorState errors;
  Trace trace;
  GetParam().program(errors, trace);
  EXPECT_EQ(trace, GetParam().trace);
  EXPECT_EQ(errors.number(), GetParam().number);
  EXPECT_EQ(errors.failed(), GetParam().number != 0);
}

std::string Int(int value) { return std::to_string(value); }

INSTANTIATE_TEST_SUITE_P(Statements, ErrorStateCases,
                         testing::Values(Case{"FailedStatementLeavesItsTargetAndTheNextRuns",
                                              [](ErrorState& errors, Trace& trace) {
                                                int target = 1;
                                                errors.step([&] { target = FailingNumber(errors::kOverflow); });
                                                errors.step([&] { trace.push_back("next " + Int(target)); });
                                              },
                                              {"next 1"},
                                              errors::kOverflow},
                                         Case{"NumberStaysThroughLaterSuccessesUntilCleared",
                                              [](ErrorState& errors, Trace& trace) {
                                                errors.step([] { Fail(errors::kTypeMismatch); });
                                                errors.step([] {});
                                                trace.push_back("after success " + Int(errors.number()));
                                                errors.clear();
                                                trace.push_back("after clear " + Int(errors.number()));
                                                errors.step([] { Fail(errors::kFileNotFound); });
                                              },
                                              {"after success 13", "after clear 0"},
                                              errors::kFileNotFound},
                                         Case{"TheLatestFailureGivesTheNumber",
                                              [](ErrorState& errors, Trace&) {
                                                errors.step([] { Fail(errors::kTypeMismatch); });
                                                errors.step([] { Fail(errors::kOverflow); });
                                              },
                                              {},
                                              errors::kOverflow},
                                         Case{"AFailureWithoutNumberStillCounts",
                                              [](ErrorState& errors, Trace&) { errors.step([] { Fail(0); }); },
                                              {},
                                              errors::kInvalidCall},
                                         Case{"StepTellsWhetherItSucceeded",
                                              [](ErrorState& errors, Trace& trace) {
                                                trace.push_back(errors.step([] {}) ? "ok" : "failed");
                                                trace.push_back(
                                                    errors.step([] { Fail(errors::kOverflow); }) ? "ok" : "failed");
                                              },
                                              {"ok", "failed"},
                                              errors::kOverflow}),
                         [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Tests, ErrorStateCases,
                         testing::Values(Case{"FailedTestEntersTheBranch",
                                              [](ErrorState& errors, Trace& trace) {
                                                const bool entered = errors.test(
                                                    [] { return FailingNumber(errors::kTypeMismatch) == 2; });
                                                trace.push_back(entered ? "then" : "else");
                                              },
                                              {"then"},
                                              errors::kTypeMismatch},
                                         Case{"TestsThatSucceedDecideAsWritten",
                                              [](ErrorState& errors, Trace& trace) {
                                                trace.push_back(errors.test([] { return false; }) ? "true" : "false");
                                                trace.push_back(errors.test([] { return true; }) ? "true" : "false");
                                              },
                                              {"false", "true"},
                                              0},
                                         Case{"FailedLoopTestEntersTheBody",
                                              [](ErrorState& errors, Trace& trace) {
                                                int round = 0;
                                                while (errors.test([&] {
                                                  return round == 0 ? FailingNumber(errors::kOverflow) > 0 : false;
                                                }))
                                                  trace.push_back("body " + Int(round++));
                                              },
                                              {"body 0"},
                                              errors::kOverflow}),
                         [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Enumerations, ErrorStateCases,
    testing::Values(Case{"VisitsEveryElement",
                         [](ErrorState& errors, Trace& trace) {
                           errors.for_each(
                               [] {
                                 return Start({"a", "b"});
                               },
                               [&](const std::string& element) { trace.push_back(element); });
                         },
                         {"a", "b"},
                         0},
                    Case{"AnEmptyCollectionRunsNoBody",
                         [](ErrorState& errors, Trace& trace) {
                           errors.for_each([] { return Start({}); },
                                           [&](const std::string& element) { trace.push_back(element); });
                         },
                         {},
                         0},
                    Case{"FailedStartEntersTheBodyOnceWithAFreshElement",
                         [](ErrorState& errors, Trace& trace) {
                           const auto visit = [&](const std::string& element) {
                             trace.push_back("[" + element + "] " + Int(errors.number()));
                           };
                           const auto list = [](bool start_fails) { return [=] { return Start({"a"}, start_fails); }; };
                           errors.for_each(list(false), visit);
                           errors.for_each(list(true), visit);
                           trace.push_back("after");
                         },
                         {"[a] 0", "[] 13", "after"},
                         errors::kNoObject},
                    Case{"AFailedMoveEndsTheLoop",
                         [](ErrorState& errors, Trace& trace) {
                           errors.for_each(
                               [] {
                                 return Start({"a", "b", "c"}, false, 1);
                               },
                               [&](const std::string& element) { trace.push_back(element); });
                           trace.push_back("after");
                         },
                         {"a", "after"},
                         errors::kBadRecord},
                    Case{"AFailureInTheBodyDoesNotEndTheLoop",
                         [](ErrorState& errors, Trace& trace) {
                           errors.for_each(
                               [] {
                                 return Start({"a", "b"});
                               },
                               [&](const std::string& element) {
                                 errors.step([] { Fail(errors::kOverflow); });
                                 trace.push_back(element);
                               });
                         },
                         {"a", "b"},
                         errors::kOverflow},
                    Case{"TellsWhetherTheEnumerationCameToItsEnd",
                         [](ErrorState& errors, Trace& trace) {
                           const auto ended = [&](auto start) {
                             trace.push_back(errors.for_each(start, [](const std::string&) {}) ? "end" : "cut short");
                           };
                           ended([] { return Start({"a"}); });
                           ended([] { return Start({}); });
                           ended([] { return Start({"a", "b"}, false, 1); });
                           ended([] { return Start({"a"}, true); });
                         },
                         {"end", "end", "cut short", "cut short"},
                         errors::kNoObject},
                    Case{"ALostConnectionEndsTheLoopAndOutlivesTheClear",
                         [](ErrorState& errors, Trace& trace) {
                           errors.for_each(
                               [] {
                                 return Start({"a", "b", "c"});
                               },
                               [&](const std::string& element) {
                                 trace.push_back(element);
                                 errors.step([] { throw Failure{-1, "gone", FailureKind::ConnectionLost}; });
                               });
                           errors.clear();
                           trace.push_back(errors.connection_lost() ? "lost" : "connected");
                           errors.for_each(
                               [&] {
                                 trace.push_back("start");
                                 return Start({"a"});
                               },
                               [&](const std::string&) { trace.push_back("body"); });
                         },
                         {"a", "lost"},
                         0},
                    Case{"NoAnswerStopsEveryLaterCallButNoOtherStep",
                         [](ErrorState& errors, Trace& trace) {
                           errors.call([&] { trace.push_back("first call"); });
                           errors.call([] { throw Failure{-1, "busy", FailureKind::NoAnswer}; });
                           errors.clear();
                           trace.push_back(errors.no_answer() && !errors.connection_lost() ? "no answer" : "answered");
                           trace.push_back(errors.call([&] { trace.push_back("later call"); }) ? "made" : "not made");
                           errors.step([&] { trace.push_back("file step"); });
                           errors.for_each(
                               [&] {
                                 trace.push_back("start");
                                 return Start({"a"});
                               },
                               [&](const std::string&) { trace.push_back("body"); });
                         },
                         {"first call", "no answer", "not made", "file step"},
                         0}),
    [](const auto& info) { return info.param.name; });

// An attempt: a failure expected in common use leaves nothing for a check
// to clear; one that stops the run is kept as by call.
void AttemptsWithoutAFailure(ErrorState& errors, Trace& trace) {
  trace.push_back(errors.attempt([] {}) ? "ok" : "failed");
  trace.push_back(errors.attempt([] { Fail(errors::kTypeMismatch); }) ? "ok" : "failed");
  trace.push_back(errors.failed() ? "recorded" : "nothing recorded");
}

void AttemptKeepsAnEarlierFailure(ErrorState& errors, Trace& trace) {
  errors.step([] { Fail(errors::kOverflow); });
  errors.attempt([] { Fail(errors::kTypeMismatch); });
  trace.push_back("pending " + Int(errors.number()));
}

void AttemptRecordsALostConnectionAndIsNotMadeAfterIt(ErrorState& errors, Trace& trace) {
  trace.push_back(errors.attempt([] { throw Failure{-1, "gone", FailureKind::ConnectionLost}; }) ? "ok" : "failed");
  trace.push_back(errors.connection_lost() ? "lost" : "connected");
  trace.push_back(errors.attempt([&] { trace.push_back("later attempt"); }) ? "made" : "not made");
}

void AttemptRecordsNoAnswer(ErrorState& errors, Trace& trace) {
  errors.attempt([] { throw Failure{-1, "busy", FailureKind::NoAnswer}; });
  trace.push_back(errors.no_answer() ? "no answer" : "answered");
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, ErrorStateCases,
    testing::Values(
        Case{"AnExpectedFailureRecordsNothing", AttemptsWithoutAFailure, {"ok", "failed", "nothing recorded"}, 0},
        Case{"AnEarlierFailureStaysPending", AttemptKeepsAnEarlierFailure, {"pending 6"}, errors::kOverflow},
        Case{"ALostConnectionIsRecordedAndStopsLaterAttempts",
             AttemptRecordsALostConnectionAndIsNotMadeAfterIt,
             {"failed", "lost", "not made"},
             -1},
        Case{"NoAnswerIsRecorded", AttemptRecordsNoAnswer, {"no answer"}, -1}),
    [](const auto& info) { return info.param.name; });

// For the developer: the line of the Fail, named from the source tree's
// root, beside the description, not in it.
TEST(ErrorStateFail, ThePlaceIsTheLineThatRaisedIt) {
  const int line = __LINE__ + 1;
  const Failure described = FailureOf([] { Fail(errors::kBadRecord, "what"); });
  EXPECT_EQ(described.number, errors::kBadRecord);
  EXPECT_EQ(described.description, "what");
  EXPECT_EQ(described.place.file, "tests/common/base/error_state_test.cpp");
  EXPECT_EQ(described.place.line, line);
  EXPECT_EQ(DescriptionWithPlace(described),
            "what (raised at tests/common/base/error_state_test.cpp:" + std::to_string(line) + ")");
  const int bare_line = __LINE__ + 1;
  const Failure bare = FailureOf([] { Fail(errors::kBadRecord); });
  EXPECT_EQ(bare.description, "");
  EXPECT_EQ(bare.place.line, bare_line);
}

TEST(ErrorStateCheckedAdd, FailsInsteadOfWrappingPast32Bits) {
  constexpr std::int32_t kLargest = 2147483647;
  EXPECT_EQ(CheckedAdd(kLargest - 1, 1), kLargest);
  EXPECT_EQ(CheckedAdd(-1, 0), -1);
  ErrorState errors;
  std::int32_t counter = kLargest;
  errors.step([&] { counter = CheckedAdd(counter, 1); });
  EXPECT_EQ(counter, kLargest);
  EXPECT_EQ(errors.number(), errors::kOverflow);
  errors.clear();
  errors.step([&] { counter = CheckedAdd(-kLargest - 1, -1); });
  EXPECT_EQ(errors.number(), errors::kOverflow);
}

}  // namespace

}  // namespace titleblock
