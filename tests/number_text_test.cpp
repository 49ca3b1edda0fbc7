// The numbers of the library's texts: number_text, which ToString and the records' toString
// write them with, gives the same characters as the standard inserter into a stream set up as
// the library's (classic locale, default format, exceptions on badbit), over doubles of every
// class and the int edges; and through the public API, a record's text holds the same characters
// as ToString of its numbers, NaNs and infinities included, on every platform.
//
// Built optimised (MARKORA_NUMBER_TEXT_FULL_SWEEP) the sweep compares more than 10^7 doubles;
// otherwise about a tenth of that, with every case of the structured classes kept.

#include "number_text.h"

#include <markora/box.h>
#include <markora/page_number_settings.h>
#include <markora/text.h>
#include <markora/text_params.h>

#include <gtest/gtest.h>

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <limits>
#include <locale>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
namespace number_text = velt::iface::markora::number_text;

#ifdef MARKORA_NUMBER_TEXT_FULL_SWEEP
constexpr long kRandomPatterns = 10'000'000;
constexpr long kRandomSubnormals = 300'000;
constexpr long kRoundingBoundaries = 300'000;
constexpr long kRandomInts = 2'000'000;
constexpr long kWholeNumberStride = 3;
#else
constexpr long kRandomPatterns = 1'000'000;
constexpr long kRandomSubnormals = 30'000;
constexpr long kRoundingBoundaries = 30'000;
constexpr long kRandomInts = 200'000;
constexpr long kWholeNumberStride = 37;
#endif

double fromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::uint64_t bitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kExponentBits = std::uint64_t{0x7FF} << 52;
constexpr std::uint64_t kMantissaBits = (std::uint64_t{1} << 52) - 1;

// The nearest double to a decimal text; the test's C locale is the default one.
double parse(const char* text) { return std::strtod(text, nullptr); }

// The standard inserter into one stream set up as the library's streams are, reused so that
// the sweep measures the conversion rather than the stream's construction.
class ReferenceStream {
 public:
  ReferenceStream() {
    out_.imbue(std::locale::classic());
    out_.exceptions(std::ios_base::badbit);
  }

  template <typename T>
  std::string text(T value) {
    out_.str(std::string());
    out_ << value;
    return out_.str();
  }

 private:
  std::ostringstream out_;
};

// Compares number_text with the reference over many values and reports the first few that
// differ, each with its bits, so that one run names every class that fails.
class Sweep {
 public:
  void checkDouble(double value) {
    ++compared_;
    char room[number_text::kRoom];
    const std::string_view ours = number_text::anyDouble(room, value);
    const std::string expected = reference_.text(value);
    if (ours != expected) {
      fail(value, expected, ours);
    }
  }

  void checkNeighbours(double value, int steps) {
    checkDouble(value);
    double below = value;
    double above = value;
    for (int i = 0; i < steps; ++i) {
      below = std::nextafter(below, -std::numeric_limits<double>::infinity());
      above = std::nextafter(above, std::numeric_limits<double>::infinity());
      checkDouble(below);
      checkDouble(above);
    }
  }

  void checkInt(int value) {
    ++compared_;
    char room[number_text::kRoom];
    const std::string_view ours = number_text::integer(room, value);
    const std::string expected = reference_.text(value);
    if (ours != expected) {
      report(std::to_string(value), expected, ours);
    }
  }

  long compared() const { return compared_; }

  // Passes when nothing differed; otherwise lists the first differences.
  testing::AssertionResult allEqual() const {
    if (mismatches_ == 0) {
      return testing::AssertionSuccess();
    }
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << mismatches_ << " of " << compared_ << " values differ from the stream's text:";
    for (const std::string& line : first_) {
      failure << "\n  " << line;
    }
    return failure;
  }

 private:
  void fail(double value, std::string_view expected, std::string_view ours) {
    char bits[32];
    std::snprintf(bits, sizeof bits, "0x%016" PRIx64, bitsOf(value));
    report(bits, expected, ours);
  }

  void report(const std::string& what, std::string_view expected, std::string_view ours) {
    if (++mismatches_ <= 20) {
      first_.push_back(what + ": stream \"" + std::string(expected) + "\", number_text \"" +
                       std::string(ours) + "\"");
    }
  }

  ReferenceStream reference_;
  long compared_ = 0;
  long mismatches_ = 0;
  std::vector<std::string> first_;
};

// Passes when the sweep found no difference, and records how many values it compared.
void expectAllEqual(const Sweep& sweep) {
  EXPECT_TRUE(sweep.allEqual());
  testing::Test::RecordProperty("compared", std::to_string(sweep.compared()));
}

// ---- Doubles against the stream's inserter ----

TEST(NumberTextDouble, RandomBitPatterns) {
  // Uniform bits cover every exponent, sign and (one in 2048) NaN or infinity.
  std::mt19937_64 bits(0x6d61726b6f7261);
  Sweep sweep;
  for (long i = 0; i < kRandomPatterns; ++i) {
    sweep.checkDouble(fromBits(bits()));
  }
  expectAllEqual(sweep);
}

TEST(NumberTextDouble, SubnormalsAndTheNormalLimit) {
  // Subnormals carry fewer significant bits than the six digits need near the bottom.
  std::mt19937_64 bits(2);
  Sweep sweep;
  for (const std::uint64_t sign : {std::uint64_t{0}, kSignBit}) {
    for (std::uint64_t mantissa = 1; mantissa <= 4096; ++mantissa) {
      sweep.checkDouble(fromBits(sign | mantissa));
    }
    sweep.checkNeighbours(fromBits(sign | kMantissaBits), 4);             // largest subnormal
    sweep.checkNeighbours(fromBits(sign | (std::uint64_t{1} << 52)), 4);  // smallest normal
    sweep.checkNeighbours(fromBits(sign | (kExponentBits - 1)), 4);       // largest finite
  }
  for (long i = 0; i < kRandomSubnormals; ++i) {
    const std::uint64_t random = bits();
    sweep.checkDouble(fromBits((random & kSignBit) | (random & kMantissaBits)));
  }
  expectAllEqual(sweep);
}

TEST(NumberTextDouble, ZerosInfinitiesAndNaNs) {
  Sweep sweep;
  sweep.checkDouble(0.0);
  sweep.checkDouble(-0.0);
  sweep.checkDouble(std::numeric_limits<double>::infinity());
  sweep.checkDouble(-std::numeric_limits<double>::infinity());
  const std::uint64_t payloads[] = {1,
                                    2,
                                    0x1234,
                                    std::uint64_t{1} << 50,
                                    std::uint64_t{1} << 51,  // the quiet bit alone
                                    (std::uint64_t{1} << 51) | 1,
                                    0x5555555555555,
                                    kMantissaBits};
  for (const std::uint64_t sign : {std::uint64_t{0}, kSignBit}) {
    for (const std::uint64_t payload : payloads) {
      sweep.checkDouble(fromBits(sign | kExponentBits | payload));
    }
  }
  expectAllEqual(sweep);

  char room[number_text::kRoom];
  EXPECT_EQ(number_text::finiteDouble(room, -0.0), "-0");
  EXPECT_EQ(number_text::finiteDouble(room, 0.0), "0");
}

TEST(NumberTextDouble, PowersOfTenAndTheRoundingUpToThem) {
  // At each power of ten the exponent grows: at 1e-04 and 1e+06 the text switches between
  // the fixed and the exponent form, at 1e+100 and 1e-100 the exponent takes a third digit.
  // 9.999995 times the power below rounds up to the power at six digits.
  Sweep sweep;
  char text[32];
  for (int exponent = -324; exponent <= 308; ++exponent) {
    for (const char* digits : {"1", "9.999995", "9.99999", "9.9999949999", "5", "9.5"}) {
      for (const double sign : {1.0, -1.0}) {
        std::snprintf(text, sizeof text, "%se%d", digits, exponent);
        sweep.checkNeighbours(sign * parse(text), 3);
      }
    }
  }
  for (const double value : {1e-5, 0.0001, 0.00001, 100000.0, 999999.0, 999999.5, 1000000.0,
                             1234567.0, 0.1, 3.1415927, 0.00012345678}) {
    sweep.checkNeighbours(value, 8);
    sweep.checkNeighbours(-value, 8);
  }
  expectAllEqual(sweep);
}

TEST(NumberTextDouble, WholeNumbersAndTheirNeighbours) {
  // Every whole number of fewer than seven digits is written as its digits; from 1e+06 on, in
  // the exponent form. Their neighbours a few steps away are not whole, and neither are the
  // halves; negative zero keeps its sign.
  Sweep sweep;
  for (long whole = -1'000'100; whole <= 1'000'100; whole += kWholeNumberStride) {
    sweep.checkNeighbours(static_cast<double>(whole), 2);
    sweep.checkDouble(static_cast<double>(whole) + 0.5);
  }
  for (long whole = 999'000; whole <= 1'001'000; ++whole) {
    sweep.checkNeighbours(static_cast<double>(whole), 1);
    sweep.checkNeighbours(-static_cast<double>(whole), 1);
  }
  for (const double value : {0.0, 1.0, 2147483647.0, 2147483648.0, 4294967296.0, 1e15, 1e300}) {
    sweep.checkNeighbours(value, 4);
    sweep.checkNeighbours(-value, 4);
  }
  expectAllEqual(sweep);
}

TEST(NumberTextDouble, NearSixDigitRoundingBoundaries) {
  // The doubles nearest d.ddddd5 times a power of ten, and their neighbours, fall just either
  // side of the point where the sixth digit rounds up.
  std::mt19937_64 random(3);
  std::uniform_int_distribution<int> mantissa(100000, 999999);
  std::uniform_int_distribution<int> exponent(-323, 308);
  Sweep sweep;
  char text[40];
  for (long i = 0; i < kRoundingBoundaries; ++i) {
    const int digits = mantissa(random);
    std::snprintf(text, sizeof text, "%d.%05d5e%d", digits / 100000, digits % 100000,
                  exponent(random));
    const double value = parse(text);
    sweep.checkNeighbours((i % 2 == 0) ? value : -value, 2);
  }
  expectAllEqual(sweep);
}

TEST(NumberTextDouble, ExactSixDigitTies) {
  // Doubles whose exact decimal value has a seventh significant digit 5 and nothing after it:
  // seven-digit odd multiples of 5^k divided by 2^k, and such integers times powers of ten.
  std::mt19937_64 random(4);
  Sweep sweep;
  for (int k = 1; k <= 9; ++k) {
    const auto step = static_cast<std::int64_t>(std::llround(std::pow(5.0, k)));
    for (int i = 0; i < 2000; ++i) {
      // An odd multiple of 5^k with seven digits ends in 5.
      std::int64_t multiple =
          static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(9'000'000 / step)) +
          1'000'000 / step + 1;
      multiple |= 1;
      const std::int64_t seven_digits = multiple * step;
      if (seven_digits < 1'000'000 || seven_digits > 9'999'999) {
        continue;
      }
      const double value = std::ldexp(static_cast<double>(multiple), -k);
      sweep.checkDouble(value);
      sweep.checkDouble(-value);
    }
  }
  for (int i = 0; i < 20000; ++i) {
    const auto seven_digits =
        static_cast<std::int64_t>(random() % 900'000) * 10 + 1'000'005;  // ends in 5
    double value = static_cast<double>(seven_digits);
    for (int power = 0; power <= 8; ++power, value *= 10) {
      sweep.checkDouble(value);
    }
  }
  for (const double tie : {100000.5, 100001.5, 999998.5, 999999.5, 0.5, 2.5, 1234565.0,
                           1234575.0, 9999995.0, 0.0001234565}) {
    sweep.checkDouble(tie);
    sweep.checkDouble(-tie);
  }
  expectAllEqual(sweep);
}

// ---- Integers against the stream's inserter ----

TEST(NumberTextInt, EdgesAndRandomValues) {
  Sweep sweep;
  for (const int edge : {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX}) {
    sweep.checkInt(edge);
  }
  // Each change in the number of digits.
  for (long long power = 1; power <= INT_MAX; power *= 10) {
    for (const long long near : {power - 1, power, power + 1}) {
      if (near <= INT_MAX) {
        sweep.checkInt(static_cast<int>(near));
        sweep.checkInt(static_cast<int>(-near));
      }
    }
  }
  std::mt19937 random(5);
  for (long i = 0; i < kRandomInts; ++i) {
    sweep.checkInt(static_cast<int>(random()));
  }
  expectAllEqual(sweep);
}

// ---- Through the public API: a record's text and ToString of its numbers ----

// Values of every class; quiet NaNs only, which keep their bits through the x87 unit.
std::vector<double> publicSample() {
  std::vector<double> values = {0.0,
                                -0.0,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN(),
                                fromBits(kExponentBits | (std::uint64_t{1} << 51) | 0x1234),
                                fromBits(kSignBit | kExponentBits | kMantissaBits),
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                0.0001,
                                9.9999949999e-5,
                                1e-5,
                                999999.0,
                                999999.5,
                                1e+06,
                                100000.5,
                                3.1415927};
  std::mt19937_64 bits(6);
  while (values.size() < 20000) {
    values.push_back(fromBits(bits()));
  }
  return values;
}

TEST(NumberTextPublic, BoxTextHoldsToStringOfEachDouble) {
  const std::vector<double> values = publicSample();
  long differ = 0;
  for (std::size_t i = 0; i + 3 < values.size(); i += 2) {
    const double a = values[i];
    const double b = values[i + 1];
    const double c = values[i + 2];
    const double d = values[i + 3];
    const std::string expected = "Box; min_x=" + mk::ToString(a) + "; min_y=" + mk::ToString(b) +
                                 "; max_x=" + mk::ToString(c) + "; max_y=" + mk::ToString(d);
    const std::string text = mk::Box(a, b, c, d).toString();
    if (text != expected && ++differ <= 10) {
      ADD_FAILURE() << "Box text \"" << text << "\", ToString of its doubles \"" << expected
                    << "\"";
    }
  }
  EXPECT_EQ(differ, 0);
}

TEST(NumberTextPublic, NonFiniteValuesKeepTheStreamsTextInEveryRecord) {
  for (const double value :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()}) {
    const std::string text = mk::ToString(value);
    EXPECT_EQ(mk::Box(value, 0, 0, value).toString(),
              "Box; min_x=" + text + "; min_y=0; max_x=0; max_y=" + text);
    const mk::TextParams params("t", mk::Box(0, value, 0, 0), mk::VERTICALALIGNMENT_TOP,
                                mk::HORIZONTALALIGNMENT_LEFT, "f", 1);
    EXPECT_NE(params.toString().find("; min_y=" + text + "; max_x=0;"), std::string::npos)
        << params.toString();
  }
}

TEST(NumberTextPublic, IntegerFieldsHoldToStringOfEachInt) {
  std::vector<int> values = {INT_MIN, INT_MIN + 1, -1000000, -1, 0, 1, 9, 10, 99999, INT_MAX};
  std::mt19937 random(7);
  while (values.size() < 2000) {
    values.push_back(static_cast<int>(random()));
  }
  for (const int value : values) {
    const std::string text = mk::ToString(value);
    const mk::PageNumberSettings settings(value, mk::PAGENUMBERLOCATION_TOP_LEFT, "", "",
                                          std::nullopt, value);
    ASSERT_EQ(settings.toString(), "PageNumberSettings; starting_number=" + text +
                                       "; location=PAGENUMBERLOCATION_TOP_LEFT; prefix=; "
                                       "suffix=; font='none'; font_size=" +
                                       text);
    const mk::TextParams params("", mk::Box(), mk::VERTICALALIGNMENT_TOP,
                                mk::HORIZONTALALIGNMENT_LEFT, "", value);
    const std::string params_text = params.toString();
    ASSERT_EQ(params_text.substr(params_text.rfind("; font_size=")), "; font_size=" + text);
  }
}

}  // namespace
