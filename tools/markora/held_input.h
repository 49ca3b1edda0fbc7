// The one reader of input bytes, shared by decode, diff and encode --json: what a source has
// given and is still needed, held once, with the offset of its first byte in the input.
#ifndef MARKORA_TOOL_HELD_INPUT_H
#define MARKORA_TOOL_HELD_INPUT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace markora_tool {

// Where the bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to size bytes into buffer, as soon as there are some; 0 at the end of the input.
  // Throws IoError when the input cannot be read.
  virtual std::size_t readSome(unsigned char* buffer, std::size_t size) = 0;
  // Whether a person types it: keystrokes are no wire bytes.
  virtual bool isTerminal() const { return false; }
  // The input's size in bytes, where it is known before it is read (a file, not a pipe).
  virtual std::optional<std::uint64_t> knownSize() const { return std::nullopt; }
};

class HeldInput {
 public:
  // before_wait, when given, is called before each read that may wait (decode flushes its
  // output there, so that a person sees each value as it arrives).
  explicit HeldInput(ByteSource& source, std::function<void()> before_wait = {});

  const unsigned char* data() const { return bytes_.data() + first_; }
  std::size_t size() const { return bytes_.size() - first_; }
  std::uint64_t base() const { return base_; }  // the input offset of data()[0]
  bool ended() const { return ended_; }

  // One read of the source appended; false at the end of the input.
  bool readMore();
  // Reads until size() >= count or the input ends; whether count bytes are held.
  bool hold(std::uint64_t count);
  // Forgets the first count held bytes. The storage moves only once what is forgotten is
  // most of it, so each byte moves a bounded number of times.
  void drop(std::size_t count);
  // While into is set, the bytes drop() forgets are appended to it (the regions' JSON keeps
  // the bytes that the resync passes over).
  void recordDropped(std::vector<unsigned char>* into) { recorded_ = into; }
  // Passes count bytes of the input, held or not; false when it ends first.
  bool skip(std::uint64_t count);

 private:
  ByteSource& source_;
  std::function<void()> before_wait_;
  std::vector<unsigned char> bytes_;
  std::size_t first_ = 0;
  std::uint64_t base_ = 0;
  bool ended_ = false;
  std::vector<unsigned char>* recorded_ = nullptr;
};

}  // namespace markora_tool

#endif  // MARKORA_TOOL_HELD_INPUT_H
