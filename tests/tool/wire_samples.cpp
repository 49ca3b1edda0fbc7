// Prints the wire form that the library's own Encode writes for each sample value, one
// "name HEX" line a sample, for the process tests to hold markora encode's bytes to.

#include <markora/markora.h>
#include <tarnex/tarnex.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace mk = velt::iface::markora;
namespace tx = velt::proglibs::tarnex;

using Stream = std::shared_ptr<tx::ByteStream>;

void print(const char* name, const Stream& stream) {
  std::printf("%s", name);
  for (const unsigned char byte : stream->Bytes()) {
    std::printf(" %02X", byte);
  }
  std::printf("\n");
}

template <typename Marshaller, typename R>
void record(const char* name, const R& value) {
  const auto stream = std::make_shared<tx::ByteStream>();
  Marshaller::Encode(stream, value, std::make_shared<tx::ConnectionHandler>(),
                     mk::MakeInterfaceBrokers());
  print(name, stream);
}

template <typename Marshaller, typename E>
void enumeration(const char* name, E value) {
  const auto stream = std::make_shared<tx::ByteStream>();
  Marshaller::Encode(stream, value, std::make_shared<tx::ConnectionHandler>());
  print(name, stream);
}

}  // namespace

int main() {
  record<mk::BoxMarshaller>("box_default", mk::Box());
  record<mk::BoxMarshaller>("box_full", mk::Box(-1.5, 2, 1000, 0.125));
  record<mk::TextParamsMarshaller>("text_params_default", mk::TextParams());
  record<mk::TextParamsMarshaller>(
      "text_params_hello",
      mk::TextParams("Hello", mk::Box(0, 0, 100, 20), mk::VERTICALALIGNMENT_MIDDLE,
                     mk::HORIZONTALALIGNMENT_CENTER, "Arial", 12));
  record<mk::TextParamsMarshaller>(
      "text_params_numbers",
      mk::TextParams("", mk::Box(), static_cast<mk::VerticalAlignment>(-1),
                     static_cast<mk::HorizontalAlignment>(7), "", INT_MIN));
  // Bytes a text-mode stream would change: 0A, 0D and 1A, in the text and in the font size.
  record<mk::TextParamsMarshaller>(
      "text_params_control_bytes",
      mk::TextParams("a\nb\r\nc\x1a", mk::Box(0, 0, 10, 13), mk::VERTICALALIGNMENT_TOP,
                     mk::HORIZONTALALIGNMENT_LEFT, "\x1a", 0x000A0D1A));
  record<mk::PageNumberSettingsMarshaller>("page_number_settings_default",
                                           mk::PageNumberSettings());
  record<mk::PageNumberSettingsMarshaller>(
      "page_number_settings_full",
      mk::PageNumberSettings(3, mk::PAGENUMBERLOCATION_TOP_RIGHT, "Page ", " of 9", "Arial", 12));
  record<mk::PageNumberSettingsMarshaller>(
      "page_number_settings_font",
      mk::PageNumberSettings(1, static_cast<mk::PageNumberLocation>(17), "", "", std::string(),
                             std::nullopt));
  record<mk::PageNumberSettingsMarshaller>(
      "page_number_settings_font_size",
      mk::PageNumberSettings(-7, mk::PAGENUMBERLOCATION_BOTTOM_RIGHT, "", "", std::nullopt, 0));
  enumeration<mk::BitmapColorTypeMarshaller>("bitmap_color_type_cmyk", mk::BITMAPCOLORTYPE_CMYK);
  enumeration<mk::HorizontalAlignmentMarshaller>("horizontal_alignment_right",
                                                 mk::HORIZONTALALIGNMENT_RIGHT);
  enumeration<mk::VerticalAlignmentMarshaller>("vertical_alignment_middle",
                                               mk::VERTICALALIGNMENT_MIDDLE);
  enumeration<mk::PageNumberLocationMarshaller>("page_number_location_17",
                                                static_cast<mk::PageNumberLocation>(17));
  enumeration<mk::PageNumberLocationMarshaller>("page_number_location_min",
                                                static_cast<mk::PageNumberLocation>(INT_MIN));
  return std::fflush(stdout) == 0 ? 0 : 1;
}
