// The statement-level error policy both programs run under: a statement that
// fails does nothing further, its failure is recorded, and the next one runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "common/base/error_numbers.h"

namespace titleblock {

// Most failures leave the CAD application as it was. A lost connection means
// that every later call fails as well; no answer (the application still
// turned the call away when the busy wait ran out, a dialog left open) that
// every later call would wait as long in vain. Cancelled: the user closed
// the progress window during the run. The runs stop at the first of these.
enum class FailureKind { Ordinary, ConnectionLost, NoAnswer, Cancelled };

// Where a failure was raised: a source file, named from the source tree's
// root ("common/files/file_system_win.cpp"), and a line; nothing for a
// failure made without one. For the developer, as the description is.
struct SourcePlace {
  std::string_view file;  // points into the program's own file names, which live as long as it
  int line = 0;

  // The place of `file` (a compiler's __builtin_FILE) and `line`.
  static SourcePlace Of(std::string_view file, int line) {
    constexpr std::string_view kThisFile = "common/base/error_state.h";
    const std::string_view this_path = __builtin_FILE();
    if (this_path.ends_with(kThisFile)) {
      const std::string_view root = this_path.substr(0, this_path.size() - kThisFile.size());
      if (file.starts_with(root)) file.remove_prefix(root.size());
    }
    return {file, line};
  }
  friend bool operator==(const SourcePlace&, const SourcePlace&) = default;
};

// What a failing statement throws. `number` is the error number the error
// state records (an HRESULT for automation calls, a small positive number for
// the programs' own failures). `description` and `place` are for the
// developer only, read in a debugger, a test's message or the stand-in's and
// tools' output; no message to the user is made from them. For a Windows
// error the description is "<what was being done>: <the system's text>".
// `source` is what a COM callee named as the failure's source (EXCEPINFO's
// bstrSource: the stand-in gives its own place there).
struct Failure {
  std::int32_t number = 0;
  std::string description;
  FailureKind kind = FailureKind::Ordinary;
  SourcePlace place{};
  std::string source{};
};

// "common/x.cpp:12", as a place is printed.
inline std::string SourceLine(const SourcePlace& place) {
  return std::string{place.file} + ":" + std::to_string(place.line);
}

// The failure in one line for a developer's output: "no item T9 (raised at
// cadsim/drawing.cpp:310)".
inline std::string DescriptionWithPlace(const Failure& failure) {
  std::string text = failure.description;
  if (!failure.source.empty()) text += (text.empty() ? "(from " : " (from ") + failure.source + ")";
  if (failure.place.line != 0)
    text += (text.empty() ? "(raised at " : " (raised at ") + SourceLine(failure.place) + ")";
  return text;
}

// Raises a failure of ours, with the place that raised it. The place is the
// caller's, as std::source_location would give it; clang 14 (the linter's and
// the fuzzer's compiler) lacks the builtin that libstdc++'s needs for that,
// while both compilers have these two. The Windows and HRESULT failures
// (common/base/windows_error_win.h, common/automation/com_failure_win.h) take
// their caller's place the same way.
[[noreturn]] inline void Fail(std::int32_t number, std::string description = {}, const char* file = __builtin_FILE(),
                              int line = __builtin_LINE()) {
  throw Failure{number, std::move(description), FailureKind::Ordinary, SourcePlace::Of(file, line)};
}

// Counters and totals are 32-bit: a sum beyond that fails instead of wrapping.
inline std::int32_t CheckedAdd(std::int32_t a, std::int32_t b) {
  std::int32_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) Fail(errors::kOverflow, "32-bit overflow");
  return sum;
}

class ErrorState {
 public:
  // Runs one statement. Gives true when it succeeded; on failure the error is
  // recorded and the statement's effects are whatever it did before throwing,
  // so statements compute into locals and assign their target last.
  template <class Statement>
  bool step(Statement&& statement) {
    try {
      std::forward<Statement>(statement)();
      return true;
    } catch (const Failure& failure) {
      record(failure);
      return false;
    }
  }

  // The test of a conditional or a loop. A test that fails counts as true:
  // execution goes on with the first statement of the branch or body.
  template <class Condition>
  bool test(Condition&& condition) {
    try {
      return std::forward<Condition>(condition)();
    } catch (const Failure& failure) {
      record(failure);
      return true;
    }
  }

  // For Each over an enumeration. `start` gives the enumerator (a Failure
  // when it cannot start); its `Next(element)` moves it on and gives false at
  // the end. Each loop has an element of its own, which `body` receives.
  // A failed start enters the body once with that element as it was made,
  // holding nothing; the move after it then fails too, which ends the loop.
  // A failed move ends it as well. Gives true when the enumeration came to
  // its end without a failure. Once the run has stopped() no enumeration
  // starts and no element is asked for.
  template <class Start, class Body>
  bool for_each(Start&& start, Body&& body) {
    if (stopped()) return false;
    using Enumerator = decltype(start());
    Enumerator enumerator{};
    typename Enumerator::Element element{};
    bool started = step([&] { enumerator = start(); });
    if (!started) {
      if (!stopped()) body(element);
      record(Failure{errors::kNoObject, "enumeration did not start"});
      return false;
    }
    for (;;) {
      bool more = false;
      if (stopped() || !step([&] { more = enumerator.Next(element); })) return false;
      if (!more) return true;
      body(element);
    }
  }

  // A step that calls the CAD application: once the run has stopped() it is
  // not made at all and gives false, so that no call waits a second time in
  // vain, and nothing new is recorded.
  template <class Statement>
  bool call(Statement&& statement) {
    return !stopped() && step(std::forward<Statement>(statement));
  }

  // A call whose ordinary failure is expected in common use (an ID the sheet
  // lacks, an item that is not of its kind): gives whether it succeeded, and
  // records only a failure that stops the run, so that nothing is left for a
  // check to clear. Like call, it is not made once the run has stopped().
  template <class Statement>
  bool attempt(Statement&& statement) {
    if (stopped()) return false;
    try {
      std::forward<Statement>(statement)();
      return true;
    } catch (const Failure& failure) {
      if (failure.kind != FailureKind::Ordinary) record(failure);
      return false;
    }
  }

  bool failed() const { return number_ != 0; }
  // Both stay set when the error state is cleared: a lost connection does
  // not come back, and an application that gave no answer is not asked again.
  bool connection_lost() const { return stop_ == FailureKind::ConnectionLost; }
  bool no_answer() const { return stop_ == FailureKind::NoAnswer; }
  bool cancelled() const { return stop_ == FailureKind::Cancelled; }
  bool stopped() const { return stop_ != FailureKind::Ordinary; }
  std::int32_t number() const { return number_; }
  void clear() {
    number_ = 0;
    last_failure_ = {};
  }

 private:
  void record(const Failure& failure) {
    number_ = failure.number != 0 ? failure.number : errors::kInvalidCall;
    last_failure_ = failure;
    if (!stopped()) stop_ = failure.kind;
  }

  std::int32_t number_ = 0;
  FailureKind stop_ = FailureKind::Ordinary;  // the first failure that stops the run
  Failure last_failure_;                      // for a debugger
};

}  // namespace titleblock
