// PageNumberSettings: where and how page numbers are printed, with an optional font and size.
#ifndef MARKORA_PAGE_NUMBER_SETTINGS_H
#define MARKORA_PAGE_NUMBER_SETTINGS_H

#include <markora/enumerations.h>
#include <markora/impl_handle.h>
#include <markora/markora_export.h>
#include <markora/text.h>

#include <iosfwd>
#include <optional>
#include <string>

namespace velt::iface::markora {

class PageNumberSettingsImpl;

// A value: copies are deep, moves hand the contents over. The font and the font size are
// optional, and absence is a state of its own: an empty font or a size of 0 is present.
// A moved-from record may only be assigned to, copied, moved from or destroyed.
class MARKORA_EXPORT PageNumberSettings {
 public:
  // ---- Construction, assignment, destruction ----

  // Starting number 0, PAGENUMBERLOCATION_TOP_LEFT, empty prefix and suffix, no font, no size.
  PageNumberSettings();
  PageNumberSettings(int starting_number, PageNumberLocation location, std::string prefix,
                     std::string suffix, std::optional<std::string> font,
                     std::optional<int> font_size);
  PageNumberSettings(const PageNumberSettings& other);
  PageNumberSettings(PageNumberSettings&& other) noexcept;
  PageNumberSettings& operator=(const PageNumberSettings& other);
  PageNumberSettings& operator=(PageNumberSettings&& other) noexcept;
  ~PageNumberSettings();

  // ---- Reading ----

  int getStartingNumber() const;
  PageNumberLocation getLocation() const;
  std::string getPrefix() const;
  std::string getSuffix() const;

  bool hasFont() const;
  bool hasFontSize() const;
  // Precondition: the value is present. On an absent one they make a fatal report through the
  // diagnostic log and then yield an empty string and 0.
  std::string getFont() const;
  int getFontSize() const;
  std::string getOrDefaultFont(const std::string& fallback) const;
  int getOrDefaultFontSize(int fallback) const;

  // ---- Writing ----

  void setStartingNumber(int value);
  void setLocation(PageNumberLocation value);
  void setPrefix(std::string value);
  void setSuffix(std::string value);
  void setFont(std::string value);
  void setFontSize(int value);
  void clearFont();
  void clearFontSize();

  // ---- Comparison ----

  // Field by field in declaration order; an absent optional equals only an absent one and
  // orders before every present one; strings order as unsigned bytes, a prefix first.
  bool equals(const PageNumberSettings& other) const;
  bool lessThan(const PageNumberSettings& other) const;

  // ---- Text ----

  // "PageNumberSettings; starting_number=…; location=…; prefix=…; suffix=…; font=…;
  // font_size=…", with 'none' for an absent optional.
  std::string toString() const;

 private:
  ImplHandle<PageNumberSettingsImpl> handle_;
};

MARKORA_EXPORT bool operator==(const PageNumberSettings& a, const PageNumberSettings& b);
MARKORA_EXPORT bool operator!=(const PageNumberSettings& a, const PageNumberSettings& b);
MARKORA_EXPORT bool operator<(const PageNumberSettings& a, const PageNumberSettings& b);
MARKORA_EXPORT bool operator<=(const PageNumberSettings& a, const PageNumberSettings& b);
MARKORA_EXPORT bool operator>(const PageNumberSettings& a, const PageNumberSettings& b);
MARKORA_EXPORT bool operator>=(const PageNumberSettings& a, const PageNumberSettings& b);

// Writes toString() as one string, as the Box inserter does.
MARKORA_EXPORT std::ostream& operator<<(std::ostream& out, const PageNumberSettings& value);

template <>
MARKORA_EXPORT std::string ToString<PageNumberSettings>(const PageNumberSettings& value);

}  // namespace velt::iface::markora

#endif  // MARKORA_PAGE_NUMBER_SETTINGS_H
