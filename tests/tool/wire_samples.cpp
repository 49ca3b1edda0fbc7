// Prints the wire form that the library's own Encode writes for each sample value, one
// "name HEX" line a sample, for the process tests to hold markora encode's bytes to; with
// "doubles COUNT", one line "doubles HEX" of a capture of Box values whose COUNT doubles a
// JSON tool must carry back to the same bits.

#include <markora_catalog/wire.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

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

double doubleOf(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// From a fixed seed, in turn: any bits at all (NaNs and infinities among them), subnormals,
// doubles around 2^53 and around 2^64, powers of ten up to 1e308 and their neighbours, and
// whole numbers from 2^53 to 2^103, which JSON tools write as integers.
std::vector<double> doublesToCarry(std::size_t count) {
  std::mt19937_64 random(20270105);
  const auto near = [&](std::uint64_t bits, std::uint64_t spread) {
    return doubleOf((bits + random() % (2 * spread + 1) - spread) | (random() & 1) << 63);
  };
  std::vector<double> doubles;
  for (std::size_t i = 0; i < count; ++i) {
    switch (i % 6) {
      case 0:
        doubles.push_back(doubleOf(random()));
        break;
      case 1:
        doubles.push_back(doubleOf(random() & 0x800FFFFFFFFFFFFF));
        break;
      case 2:
        doubles.push_back(near(0x4340000000000000, 1000));  // 2^53
        break;
      case 3:
        doubles.push_back(near(0x43F0000000000000, 1000));  // 2^64
        break;
      case 4: {
        const std::string power = "1e" + std::to_string(random() % 309);
        double ten = 0;
        std::from_chars(power.data(), power.data() + power.size(), ten);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &ten, sizeof bits);
        doubles.push_back(near(bits, 2));
        break;
      }
      default: {
        const std::uint64_t exponent = 1076 + random() % 51;
        doubles.push_back(doubleOf(exponent << 52 | (random() & 0x000FFFFFFFFFFFFF)));
      }
    }
  }
  return doubles;
}

void printDoubles(std::size_t count) {
  const std::vector<double> doubles = doublesToCarry(count);
  std::printf("doubles");
  for (std::size_t i = 0; i + 4 <= doubles.size(); i += 4) {
    for (const unsigned char byte : markora_catalog::wireForm(
             mk::Box(doubles[i], doubles[i + 1], doubles[i + 2], doubles[i + 3]))) {
      std::printf(" %02X", byte);
    }
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "doubles") {
    printDoubles(std::stoul(argv[2]));
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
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
