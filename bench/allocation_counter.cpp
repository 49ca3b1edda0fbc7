// The benchmark binary's global operator new: malloc and one thread-local increment, nothing
// more, so that counting costs next to nothing in what it counts. The test suite has a
// replacement of its own that can also fail on demand; the extra test on every allocation has
// no place in a measured loop, and the benchmark links no test framework.

#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

// Per thread: the parked thread of a several-thread run never disturbs a count. Constant-
// initialised, so touching it allocates nothing.
thread_local long allocations = 0;

void* allocate(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size != 0 ? size : 1)) {
    return memory;
  }
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace markora_bench {

long allocationCount() noexcept { return allocations; }

}  // namespace markora_bench
