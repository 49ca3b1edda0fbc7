// TextParams: a text placed in a box, with its alignments, font and font size.
#ifndef MARKORA_TEXT_PARAMS_H
#define MARKORA_TEXT_PARAMS_H

#include <markora/box.h>
#include <markora/enumerations.h>
#include <markora/impl_handle.h>
#include <markora/markora_export.h>
#include <markora/text.h>

#include <iosfwd>
#include <string>

namespace velt::iface::markora {

class TextParamsImpl;

// A value: copies are deep, the nested box included, and moves hand the contents over.
// A moved-from record may only be assigned to, copied, moved from or destroyed.
class MARKORA_EXPORT TextParams {
 public:
  // ---- Construction, assignment, destruction ----

  // Empty text and font, a default box, VERTICALALIGNMENT_TOP, HORIZONTALALIGNMENT_LEFT, size 0.
  TextParams();
  TextParams(std::string text, Box text_box, VerticalAlignment vertical_alignment,
             HorizontalAlignment horizontal_alignment, std::string font, int font_size);
  TextParams(const TextParams& other);
  TextParams(TextParams&& other) noexcept;
  TextParams& operator=(const TextParams& other);
  TextParams& operator=(TextParams&& other) noexcept;
  ~TextParams();

  // ---- Reading ----

  std::string getText() const;
  Box getTextBox() const;  // a deep copy: changing it leaves this record unchanged
  VerticalAlignment getVerticalAlignment() const;
  HorizontalAlignment getHorizontalAlignment() const;
  std::string getFont() const;
  int getFontSize() const;

  // ---- Writing ----

  void setText(std::string value);
  void setTextBox(Box value);  // takes over the argument's implementation object
  void setVerticalAlignment(VerticalAlignment value);
  void setHorizontalAlignment(HorizontalAlignment value);
  void setFont(std::string value);
  void setFontSize(int value);

  // ---- Comparison ----

  // Field by field in declaration order: strings as unsigned bytes (a prefix first), the box
  // by Box equality and ordering, alignments and size as signed integers.
  bool equals(const TextParams& other) const;
  bool lessThan(const TextParams& other) const;

  // ---- Text ----

  // "TextParams; text=…; text_box=Box; …; vertical_alignment=…; horizontal_alignment=…;
  // font=…; font_size=…"
  std::string toString() const;

 private:
  ImplHandle<TextParamsImpl> handle_;
};

MARKORA_EXPORT bool operator==(const TextParams& a, const TextParams& b);
MARKORA_EXPORT bool operator!=(const TextParams& a, const TextParams& b);
MARKORA_EXPORT bool operator<(const TextParams& a, const TextParams& b);
MARKORA_EXPORT bool operator<=(const TextParams& a, const TextParams& b);
MARKORA_EXPORT bool operator>(const TextParams& a, const TextParams& b);
MARKORA_EXPORT bool operator>=(const TextParams& a, const TextParams& b);

// Writes toString() as one string, as the Box inserter does.
MARKORA_EXPORT std::ostream& operator<<(std::ostream& out, const TextParams& value);

template <>
MARKORA_EXPORT std::string ToString<TextParams>(const TextParams& value);

}  // namespace velt::iface::markora

#endif  // MARKORA_TEXT_PARAMS_H
