#include "held_input.h"

#include <algorithm>
#include <utility>

namespace markora_tool {
namespace {

// Bytes asked of the source at a time; a pipe gives what it has, up to this.
constexpr std::size_t kReadSize = 64 * 1024;

}  // namespace

HeldInput::HeldInput(ByteSource& source, std::function<void()> before_wait)
    : source_(source), before_wait_(std::move(before_wait)) {}

bool HeldInput::readMore() {
  if (ended_) {
    return false;
  }
  if (before_wait_) {
    before_wait_();
  }
  if (first_ != 0 && first_ == bytes_.size()) {
    bytes_.clear();
    first_ = 0;
  }
  const std::size_t held = bytes_.size();
  bytes_.resize(held + kReadSize);
  std::size_t got = 0;
  try {
    got = source_.readSome(bytes_.data() + held, kReadSize);
  } catch (...) {
    bytes_.resize(held);
    throw;
  }
  bytes_.resize(held + got);
  if (got == 0) {
    ended_ = true;
    return false;
  }
  return true;
}

bool HeldInput::hold(std::uint64_t count) {
  while (size() < count) {
    if (!readMore()) {
      return false;
    }
  }
  return true;
}

void HeldInput::drop(std::size_t count) {
  if (recorded_ != nullptr) {
    recorded_->insert(recorded_->end(), data(), data() + count);
  }
  first_ += count;
  base_ += count;
  if (first_ == bytes_.size()) {
    bytes_.clear();
    first_ = 0;
  } else if (first_ >= kReadSize && first_ * 2 >= bytes_.size()) {
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(first_));
    first_ = 0;
  }
  // A value of megabytes leaves no storage of its size behind once it is gone.
  if (bytes_.capacity() > 4 * kReadSize && bytes_.size() * 4 < bytes_.capacity()) {
    bytes_.shrink_to_fit();
  }
}

bool HeldInput::skip(std::uint64_t count) {
  while (count > 0) {
    if (size() == 0 && !readMore()) {
      return false;
    }
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(count, size()));
    drop(step);
    count -= step;
  }
  return true;
}

}  // namespace markora_tool
