// The deep-copying owner behind every record type.
#ifndef MARKORA_IMPL_HANDLE_H
#define MARKORA_IMPL_HANDLE_H

#include <cassert>
#include <memory>
#include <utility>

namespace velt::iface::markora {

// A new object owning a copy of source, in one allocation with its ownership counts.
template <typename T>
std::shared_ptr<T> cloneImpl(const T& source) {
  return std::make_shared<T>(source);
}

// Owns one implementation object alone and copies it deeply: a copy is a new object made by
// `cloner`, a move hands the owner over and leaves the source empty. An empty handle may only
// be assigned to, copied or moved from (giving an empty one), and destroyed.
//
// The members are instantiated only inside the library, where T is complete; a record's
// public header needs no more than a declaration of T.
template <typename T>
class ImplHandle {
 public:
  using Cloner = std::shared_ptr<T> (*)(const T&);

  // ---- Construction ----

  ImplHandle() : cloner(&cloneImpl<T>), impl(std::make_shared<T>()) {}

  ImplHandle(const ImplHandle& other) : cloner(other.cloner), impl(other.duplicate()) {}

  ImplHandle(ImplHandle&& other) noexcept : cloner(other.cloner), impl(std::move(other.impl)) {}

  ~ImplHandle() = default;

  // ---- Assignment ----

  // The copy is made before the held object is released, so a failed copy leaves this
  // handle as it was.
  ImplHandle& operator=(const ImplHandle& other) {
    if (this == &other) {
      return *this;
    }
    std::shared_ptr<T> copy = other.duplicate();
    cloner = other.cloner;
    impl = std::move(copy);
    return *this;
  }

  // Safe for self-move: the owner is taken out first and swapped back in.
  ImplHandle& operator=(ImplHandle&& other) noexcept {
    cloner = other.cloner;
    std::shared_ptr<T> taken = std::move(other.impl);
    impl.swap(taken);
    return *this;
  }

  // ---- Copying ----

  // A new owner of a copy of the held object, or an empty one when nothing is held.
  std::shared_ptr<T> duplicate() const { return impl ? cloner(*impl) : std::shared_ptr<T>(); }

  // ---- Access ----
  // Precondition: the handle holds an object (it was not moved from).

  const T& operator*() const {
    assert(impl && "access to a moved-from record");
    return *impl;
  }
  T& operator*() {
    assert(impl && "access to a moved-from record");
    return *impl;
  }
  const T* operator->() const { return &**this; }
  T* operator->() { return &**this; }

 private:
  Cloner cloner;
  std::shared_ptr<T> impl;
};

}  // namespace velt::iface::markora

#endif  // MARKORA_IMPL_HANDLE_H
