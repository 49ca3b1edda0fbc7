// Box: an axis-aligned rectangle given by its smallest and largest X and Y coordinates.
#ifndef MARKORA_BOX_H
#define MARKORA_BOX_H

#include <markora/impl_handle.h>
#include <markora/markora_export.h>
#include <markora/text.h>

#include <iosfwd>
#include <string>

namespace velt::iface::markora {

class BoxImpl;

// A value: copies are deep, moves hand the contents over. Coordinates are stored unchanged and
// compared as IEEE 754 doubles, so a NaN makes a box unequal to every box, itself included.
// A moved-from box may only be assigned to, copied, moved from or destroyed.
class MARKORA_EXPORT Box {
 public:
  // ---- Construction, assignment, destruction ----

  Box();  // all four coordinates +0.0
  Box(double min_x, double min_y, double max_x, double max_y);
  Box(const Box& other);
  Box(Box&& other) noexcept;
  Box& operator=(const Box& other);
  Box& operator=(Box&& other) noexcept;
  ~Box();

  // ---- Reading ----

  double getMinX() const;
  double getMinY() const;
  double getMaxX() const;
  double getMaxY() const;

  // ---- Writing ----

  void setMinX(double value);
  void setMinY(double value);
  void setMaxX(double value);
  void setMaxY(double value);

  // ---- Comparison ----

  // Field-wise equality in the order min_x, min_y, max_x, max_y.
  bool equals(const Box& other) const;
  // Lexicographic in the same order: the first unequal coordinate decides, and a NaN there
  // makes the result false both ways.
  bool lessThan(const Box& other) const;

  // ---- Text ----

  // "Box; min_x=…; min_y=…; max_x=…; max_y=…"
  std::string toString() const;

 private:
  ImplHandle<BoxImpl> handle_;
};

MARKORA_EXPORT bool operator==(const Box& a, const Box& b);
MARKORA_EXPORT bool operator!=(const Box& a, const Box& b);
MARKORA_EXPORT bool operator<(const Box& a, const Box& b);
MARKORA_EXPORT bool operator<=(const Box& a, const Box& b);
MARKORA_EXPORT bool operator>(const Box& a, const Box& b);
MARKORA_EXPORT bool operator>=(const Box& a, const Box& b);

// Writes toString() as one string: the stream's width, fill and adjustment apply to the whole
// text, and its numeric settings do not reach the numbers inside.
MARKORA_EXPORT std::ostream& operator<<(std::ostream& out, const Box& value);

template <>
MARKORA_EXPORT std::string ToString<Box>(const Box& value);

}  // namespace velt::iface::markora

#endif  // MARKORA_BOX_H
