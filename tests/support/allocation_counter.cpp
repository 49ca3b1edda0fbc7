#include "allocation_counter.h"

#include <tarnex/tarnex.h>

#include <cstdlib>
#include <new>

namespace {

// Per thread, so that allocations of other threads (a sanitizer's, the test framework's)
// never disturb a count. Constant-initialised, so touching them allocates nothing.
thread_local long allocations = 0;       // made or failed: the failing one is numbered too
thread_local long blocks = 0;            // made less freed
thread_local long fail_at = 0;           // the allocation number that throws; 0 for none
thread_local bool fail_onwards = false;  // and so does every one after it

void* allocate(std::size_t size) {
  ++allocations;
  if (fail_at != 0 && (allocations == fail_at || (fail_onwards && allocations > fail_at))) {
    if (!fail_onwards) {
      fail_at = 0;
    }
    // As operator new does when memory is out: the new handler first, which may throw.
    if (const std::new_handler handler = std::get_new_handler()) {
      handler();
    }
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size != 0 ? size : 1)) {
    ++blocks;
    return memory;
  }
  throw std::bad_alloc();
}

void deallocate(void* memory) noexcept {
  if (memory != nullptr) {
    --blocks;
    std::free(memory);
  }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* memory) noexcept { deallocate(memory); }
void operator delete[](void* memory) noexcept { deallocate(memory); }
void operator delete(void* memory, std::size_t) noexcept { deallocate(memory); }
void operator delete[](void* memory, std::size_t) noexcept { deallocate(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { deallocate(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { deallocate(memory); }

namespace markora_test {

AllocationCounter::AllocationCounter()
    : allocations_start_(allocations), blocks_start_(blocks) {}
AllocationCounter::~AllocationCounter() = default;
long AllocationCounter::count() const { return allocations - allocations_start_; }
long AllocationCounter::balance() const { return blocks - blocks_start_; }

AllocationFailure::AllocationFailure(long nth) : fail_at_(allocations + nth) {
  fail_at = fail_at_;
}
AllocationFailure::~AllocationFailure() { fail_at = 0; }
bool AllocationFailure::happened() const { return allocations >= fail_at_; }

ExhaustedMemory::ExhaustedMemory(long nth) : fail_from_(allocations + nth) {
  fail_at = fail_from_;
  fail_onwards = true;
}
ExhaustedMemory::~ExhaustedMemory() {
  fail_at = 0;
  fail_onwards = false;
}
bool ExhaustedMemory::happened() const { return allocations >= fail_from_; }

// Probed through the runtime stand-in, which every test binary links: the project's shared
// libraries are built alike, so its allocations are visible exactly when markora's are.
bool libraryAllocationsVisible() {
  static const bool visible = [] {
    AllocationCounter counter;
    velt::proglibs::tarnex::ByteStream stream;
    const unsigned char byte = 0;
    stream.Write(&byte, 1);  // grows the stream's buffer inside the library
    return counter.count() > 0;
  }();
  return visible;
}

}  // namespace markora_test
