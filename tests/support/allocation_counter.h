// Observes the global operator new and operator delete, which this test binary replaces.
//
// A record's identity and emptiness are not visible through its API; allocation counts show
// them: a move allocates nothing, a copy of a moved-from record allocates nothing, a copy of a
// TextParams allocates exactly its two implementation objects. The balance of allocations and
// deallocations shows a leak, and an allocation made to fail shows what a caller gets when
// memory is exhausted at that point.
#ifndef MARKORA_TESTS_SUPPORT_ALLOCATION_COUNTER_H
#define MARKORA_TESTS_SUPPORT_ALLOCATION_COUNTER_H

#include <gtest/gtest.h>

namespace markora_test {

// Counts what this thread allocates and frees through operator new and delete while the
// counter lives.
class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Allocations since the counter was made, a failed one included.
  long count() const;
  // Blocks allocated less blocks freed since the counter was made: what this thread still
  // holds from that time on (negative when it freed older ones).
  long balance() const;

 private:
  long allocations_start_;
  long blocks_start_;
};

// While it lives, the nth allocation of this thread from now on (1 for the next) throws
// std::bad_alloc; the ones before and after it succeed.
class AllocationFailure {
 public:
  explicit AllocationFailure(long nth);
  ~AllocationFailure();
  AllocationFailure(const AllocationFailure&) = delete;
  AllocationFailure& operator=(const AllocationFailure&) = delete;

  // Whether the nth allocation has come, and so has thrown.
  bool happened() const;

 private:
  long fail_at_;
};

// While it lives, every allocation of this thread from the nth on (1 for the next) throws
// std::bad_alloc: memory exhausted for good, as a process meets it, so that what is done after
// the first failure must do without allocating too.
class ExhaustedMemory {
 public:
  explicit ExhaustedMemory(long nth);
  ~ExhaustedMemory();
  ExhaustedMemory(const ExhaustedMemory&) = delete;
  ExhaustedMemory& operator=(const ExhaustedMemory&) = delete;

  // Whether the nth allocation has come.
  bool happened() const;

 private:
  long fail_from_;
};

// False where the replaced operator new does not see allocations made inside the project's
// shared libraries, as with a Windows DLL, which allocates through the C++ runtime's DLL.
bool libraryAllocationsVisible();

}  // namespace markora_test

#define MARKORA_SKIP_UNLESS_LIBRARY_ALLOCATIONS_VISIBLE()                                \
  do {                                                                                   \
    if (!::markora_test::libraryAllocationsVisible()) {                                  \
      GTEST_SKIP() << "this test binary's operator new does not see the library's "      \
                      "allocations (a DLL allocates through its own); value checks run " \
                      "elsewhere";                                                       \
    }                                                                                    \
  } while (false)

#endif  // MARKORA_TESTS_SUPPORT_ALLOCATION_COUNTER_H
