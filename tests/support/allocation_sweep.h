// Exhausted memory at every point of an operation: the operation runs once with its first
// allocation failing, once with its second failing, and so on, until it runs through without
// meeting the failure. Each run must end with std::bad_alloc and nothing else (or, where the
// operation absorbs a failure into a report, end normally), must leave nothing allocated, and
// must leave what the caller's check after a failure looks at.
#ifndef MARKORA_TESTS_SUPPORT_ALLOCATION_SWEEP_H
#define MARKORA_TESTS_SUPPORT_ALLOCATION_SWEEP_H

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace markora_test {

// Whether an operation may carry on past a failed allocation without an exception.
enum class Absorption {
  kNever,       // every failure ends the operation with std::bad_alloc
  kIntoReport,  // a failure inside the diagnostic log costs only the report's contents
};

// How one run with a failing allocation ended.
enum class FailureOutcome { kThrown, kAbsorbed };

namespace sweep_detail {

// The nth of a run in which no allocation fails.
constexpr long kNoFailure = 0;

// One run with the nth allocation failing: whether the failure came, and how it ended.
struct Run {
  bool failure_happened = false;
  FailureOutcome outcome = FailureOutcome::kThrown;
};

// Runs operation with the nth allocation of this thread failing (none for kNoFailure), and
// tells how it ended; any exception but std::bad_alloc fails the test.
Run runWithFailure(long nth, const std::function<void()>& operation);

// Drives run for nth = 1, 2, ... and checks each run's ending and balance; returns the number
// of allocation points, or -1 when the operation never got through.
long sweep(const std::string& name, Absorption absorption,
           const std::function<Run(long nth)>& run);

}  // namespace sweep_detail

// The sweep over an operation that keeps all it makes to itself: operation() is the
// operation, with its checks of a result that came back. Returns the number of allocation
// points, each of which was made to fail once, and records it under name for the table that
// printAllocationPoints shows.
template <typename Operation>
long sweepAllocationFailures(const std::string& name, Absorption absorption,
                             Operation operation) {
  return sweep_detail::sweep(name, absorption, [&](long nth) {
    return sweep_detail::runWithFailure(nth, [&] { operation(); });
  });
}

// The same, with after_failure(outcome) checking what a failed run must leave behind.
template <typename Operation, typename AfterFailure>
long sweepAllocationFailures(const std::string& name, Absorption absorption, Operation operation,
                             AfterFailure after_failure) {
  return sweep_detail::sweep(name, absorption, [&](long nth) {
    const sweep_detail::Run run = sweep_detail::runWithFailure(nth, [&] { operation(); });
    if (run.failure_happened) {
      after_failure(run.outcome);
    }
    return run;
  });
}

// The sweep over an operation on state that prepare() makes afresh for every run (a stream,
// an assignment's target), with no allocation failing: operation(state) is the operation,
// and after_failure(state, outcome) checks what a failed run must leave. The state is released
// before the balance is taken, so nothing it holds counts as leaked.
template <typename Prepare, typename Operation, typename AfterFailure>
long sweepAllocationFailuresOn(const std::string& name, Absorption absorption, Prepare prepare,
                               Operation operation, AfterFailure after_failure) {
  return sweep_detail::sweep(name, absorption, [&](long nth) {
    auto state = prepare();
    const sweep_detail::Run run = sweep_detail::runWithFailure(nth, [&] { operation(state); });
    if (run.failure_happened) {
      after_failure(std::as_const(state), run.outcome);
    }
    return run;
  });
}

// Writes every name swept in this process with its number of allocation points.
void printAllocationPoints(std::ostream& out);

// Prints the table at the end of the test program when anything was swept.
testing::TestEventListener* newAllocationPointsPrinter();

}  // namespace markora_test

#endif  // MARKORA_TESTS_SUPPORT_ALLOCATION_SWEEP_H
