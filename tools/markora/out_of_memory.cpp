/*
 * Keeps one process-wide flag that the new-handler raises at every failed allocation it is called
 * for, and a terminate handler that tells exhausted memory from other ends. A watch saves the
 * earlier handler and flag, starts afresh, and puts both back when it goes, so watches nest like
 * scopes.
 */
#include "out_of_memory.h"

#include "tool_errors.h"

#include <cstdlib>
#include <exception>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace markora_tool {
namespace {

bool ran_out = false;
std::terminate_handler previous_terminate = nullptr;

void noteFailure() {
  ran_out = true;
  // Operator new calls its handler again for as long as it returns, so throwing is what ends the
  // retries.
  throw std::bad_alloc();
}

[[noreturn]] void terminateHandler() {
  if (const std::exception_ptr in_flight = std::current_exception()) {
    try {
      std::rethrow_exception(in_flight);
    } catch (const std::bad_alloc&) {
      static const char message[] = "markora: out of memory\n";
#ifdef _WIN32
      ::_write(2, message, sizeof message - 1);
#else
      // Nothing is left to do when standard error cannot take it.
      [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, sizeof message - 1);
#endif
      // Ends without running destructors or exit handlers, which could allocate again.
      std::_Exit(kExitInternal);
    } catch (...) {
    }
  }
  if (previous_terminate != nullptr) {
    previous_terminate();
  }
  std::abort();
}

}  // namespace

OutOfMemoryWatch::OutOfMemoryWatch()
    : previous_(std::set_new_handler(noteFailure)), outer_ran_out_(ran_out) {
  ran_out = false;
}

OutOfMemoryWatch::~OutOfMemoryWatch() {
  std::set_new_handler(previous_);
  ran_out = ran_out || outer_ran_out_;
}

bool OutOfMemoryWatch::ranOut() const { return ran_out; }

void OutOfMemoryWatch::check() const {
  if (ran_out) {
    throw std::bad_alloc();
  }
}

void endOnOutOfMemoryInTerminate() { previous_terminate = std::set_terminate(terminateHandler); }

}  // namespace markora_tool
