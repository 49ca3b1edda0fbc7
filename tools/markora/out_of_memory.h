// Exhausted memory, wherever it happens, ends the tool with "out of memory" and exit code 4.
//
// Most of it arrives as std::bad_alloc, which the command line catches. Two kinds do not: a
// failure that a library absorbs (a string stream that only sets its badbit, leaving a text cut
// short) and one inside a noexcept function, which ends in std::terminate. The watch notes
// every failed allocation, so that the first kind is seen afterwards; the terminate handler
// recognises the second.
#ifndef MARKORA_TOOL_OUT_OF_MEMORY_H
#define MARKORA_TOOL_OUT_OF_MEMORY_H

#include <new>

namespace markora_tool {

// While it lives, operator new's failures are noted before std::bad_alloc is thrown. Not for
// more than one thread: the tool has one.
class OutOfMemoryWatch {
 public:
  OutOfMemoryWatch();
  ~OutOfMemoryWatch();
  OutOfMemoryWatch(const OutOfMemoryWatch&) = delete;
  OutOfMemoryWatch& operator=(const OutOfMemoryWatch&) = delete;

  // Whether an allocation has failed since the watch began.
  bool ranOut() const;
  // Throws std::bad_alloc when one has: for a result that a failure may have cut short.
  void check() const;

 private:
  std::new_handler previous_;
  bool outer_ran_out_;
};

// Makes std::terminate with a std::bad_alloc in flight write "markora: out of memory" to
// standard error and end the process with exit code 4; any other terminate goes on as before.
void endOnOutOfMemoryInTerminate();

}  // namespace markora_tool

#endif  // MARKORA_TOOL_OUT_OF_MEMORY_H
