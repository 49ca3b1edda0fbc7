// Prints the wire form that the library's own Encode writes for each sample value, one
// "name HEX" line a sample, for the process tests to hold markora encode's bytes to.

#include <markora_catalog/wire.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <string>

namespace {

namespace mk = velt::iface::markora;

template <typename T>
void print(const char* name, const T& value) {
  std::printf("%s", name);
  for (const unsigned char byte : markora_catalog::wireForm(value)) {
    std::printf(" %02X", byte);
  }
  std::printf("\n");
}

}  // namespace

int main() {
  print("box_default", mk::Box());
  print("box_full", mk::Box(-1.5, 2, 1000, 0.125));
  print("text_params_default", mk::TextParams());
  print("text_params_hello",
        mk::TextParams("Hello", mk::Box(0, 0, 100, 20), mk::VERTICALALIGNMENT_MIDDLE,
                       mk::HORIZONTALALIGNMENT_CENTER, "Arial", 12));
  print("text_params_numbers",
        mk::TextParams("", mk::Box(), static_cast<mk::VerticalAlignment>(-1),
                       static_cast<mk::HorizontalAlignment>(7), "", INT_MIN));
  // Bytes a text-mode stream would change: 0A, 0D and 1A, in the text and in the font size.
  print("text_params_control_bytes",
        mk::TextParams("a\nb\r\nc\x1a", mk::Box(0, 0, 10, 13), mk::VERTICALALIGNMENT_TOP,
                       mk::HORIZONTALALIGNMENT_LEFT, "\x1a", 0x000A0D1A));
  print("page_number_settings_default", mk::PageNumberSettings());
  print("page_number_settings_full", mk::PageNumberSettings(3, mk::PAGENUMBERLOCATION_TOP_RIGHT,
                                                            "Page ", " of 9", "Arial", 12));
  print("page_number_settings_font",
        mk::PageNumberSettings(1, static_cast<mk::PageNumberLocation>(17), "", "", std::string(),
                               std::nullopt));
  print(
      "page_number_settings_font_size",
      mk::PageNumberSettings(-7, mk::PAGENUMBERLOCATION_BOTTOM_RIGHT, "", "", std::nullopt, 0));
  print("bitmap_color_type_cmyk", mk::BITMAPCOLORTYPE_CMYK);
  print("horizontal_alignment_right", mk::HORIZONTALALIGNMENT_RIGHT);
  print("vertical_alignment_middle", mk::VERTICALALIGNMENT_MIDDLE);
  print("page_number_location_17", static_cast<mk::PageNumberLocation>(17));
  print("page_number_location_min", static_cast<mk::PageNumberLocation>(INT_MIN));
  return std::fflush(stdout) == 0 ? 0 : 1;
}
