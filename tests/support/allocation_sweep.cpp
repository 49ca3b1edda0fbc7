#include "allocation_sweep.h"

#include "allocation_counter.h"

#include <exception>
#include <iomanip>
#include <iostream>
#include <new>
#include <optional>
#include <ostream>
#include <typeinfo>
#include <utility>
#include <vector>

namespace markora_test {
namespace {

// Far beyond any operation of the library; a sweep that gets here never gets through.
constexpr long kMostAllocationPoints = 10000;

std::vector<std::pair<std::string, long>>& sweptOperations() {
  static std::vector<std::pair<std::string, long>> swept;
  return swept;
}

// The failures the current test has recorded so far: a check that failed allocates its
// message, which must not be taken for a leak of the operation.
int failuresSoFar() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return test != nullptr ? test->result()->total_part_count() : 0;
}

class AllocationPointsPrinter : public testing::EmptyTestEventListener {
  void OnTestProgramEnd(const testing::UnitTest&) override {
    if (!sweptOperations().empty()) {
      printAllocationPoints(std::cout);
    }
  }
};

}  // namespace

namespace sweep_detail {

Run runWithFailure(long nth, const std::function<void()>& operation) {
  Run run;
  bool thrown = false;
  {
    std::optional<AllocationFailure> failure;
    if (nth != kNoFailure) {
      failure.emplace(nth);
    }
    try {
      operation();
    } catch (const std::bad_alloc&) {
      thrown = true;
    } catch (const std::exception& error) {
      thrown = true;
      ADD_FAILURE() << "threw " << typeid(error).name() << " (" << error.what()
                    << ") instead of std::bad_alloc";
    } catch (...) {
      thrown = true;
      ADD_FAILURE() << "threw something that is no std::exception instead of std::bad_alloc";
    }
    run.failure_happened = failure && failure->happened();
  }
  if (thrown && !run.failure_happened) {
    ADD_FAILURE() << "threw although no allocation failed";
  }
  run.outcome = thrown ? FailureOutcome::kThrown : FailureOutcome::kAbsorbed;
  return run;
}

long sweep(const std::string& name, Absorption absorption,
           const std::function<Run(long nth)>& run) {
  // A first run without a failure makes what the standard library makes once and keeps (the
  // classic locale's numeric caches), which is no allocation point of the operation.
  {
    const testing::ScopedTrace trace(__FILE__, __LINE__, name + ": no allocation fails");
    run(kNoFailure);
  }
  for (long nth = 1; nth <= kMostAllocationPoints; ++nth) {
    const testing::ScopedTrace trace(__FILE__, __LINE__,
                                     name + ": allocation " + std::to_string(nth) + " fails");
    const int failures_before = failuresSoFar();
    long balance = 0;
    Run outcome;
    {
      const AllocationCounter counter;
      outcome = run(nth);
      balance = counter.balance();
    }
    if (failuresSoFar() == failures_before) {
      EXPECT_EQ(balance, 0) << "blocks left allocated";
    }
    if (!outcome.failure_happened) {
      const long points = nth - 1;
      sweptOperations().emplace_back(name, points);
      return points;
    }
    if (outcome.outcome == FailureOutcome::kAbsorbed && absorption == Absorption::kNever) {
      ADD_FAILURE() << "carried on past the failed allocation without an exception";
    }
  }
  ADD_FAILURE() << name << " still allocates after " << kMostAllocationPoints << " allocations";
  return -1;
}

}  // namespace sweep_detail

void printAllocationPoints(std::ostream& out) {
  out << "Allocation points, each made to fail once:\n";
  for (const auto& [name, points] : sweptOperations()) {
    out << "  " << std::setw(4) << points << "  " << name << "\n";
  }
}

testing::TestEventListener* newAllocationPointsPrinter() { return new AllocationPointsPrinter; }

}  // namespace markora_test
