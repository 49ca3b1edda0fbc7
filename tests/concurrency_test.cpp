// What the library promises of threads: one record read by several threads at once, the
// enumerators' names parsed and printed on several threads, different records written on
// different threads, with no lock of the caller's, and numbers written beside a host that has
// set the C library's numeric locale. Under ThreadSanitizer (the tsan preset) a
// race among them fails the run; everywhere, every thread must see the values it expects.

#include <markora/markora.h>
#include <tarnex/tarnex.h>

#include <markora_catalog/wire.h>

#include <gtest/gtest.h>

#include "support/c_library_locale.h"
#include "support/catalog_types.h"
#include "support/log_capture.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace mk = velt::iface::markora;
namespace tx = velt::proglibs::tarnex;

using markora_catalog::Bytes;
using markora_catalog::Stream;

constexpr int kThreads = 4;
constexpr int kRounds = 500;

// Runs body(thread, round) for every round on kThreads threads, released together so that
// their work overlaps, and returns how many checks failed on each thread. The threads only
// count; the test's assertions run on the main thread.
std::vector<int> failuresOnThreads(const std::function<bool(int thread, int round)>& body) {
  std::vector<int> failures(kThreads, 0);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      ready.fetch_add(1);
      while (!go.load()) {
        std::this_thread::yield();
      }
      for (int round = 0; round < kRounds; ++round) {
        if (!body(thread, round)) {
          ++failures[static_cast<std::size_t>(thread)];
        }
      }
    });
  }
  while (ready.load() < kThreads) {
    std::this_thread::yield();
  }
  go.store(true);
  for (std::thread& thread : threads) {
    thread.join();
  }
  return failures;
}

const std::vector<int> kNoFailures(kThreads, 0);

template <typename T>
std::string inserted(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// ---- The records ----

// Per record type: a sample, a value that orders after it, whether every getter of a record
// reads the sample's fields, and a change made by every setter that depends on n.
template <typename R>
struct RecordThreads {
  static_assert(sizeof(R) == 0, "a record of the catalog without its RecordThreads here");
};

template <>
struct RecordThreads<mk::Box> : markora_test::FactsOf<mk::Box> {
  static Record sample() { return Record(1.5, -2, 3.25, 1e300); }
  static Record greater() {
    return Record(1.5, -2, 3.25, std::numeric_limits<double>::infinity());
  }
  static bool readsSample(const Record& r) {
    return r.getMinX() == 1.5 && r.getMinY() == -2 && r.getMaxX() == 3.25 &&
           r.getMaxY() == 1e300;
  }
  static void change(Record& r, int n) {
    r.setMinX(n);
    r.setMinY(-n);
    r.setMaxX(2.0 * n);
    r.setMaxY(0.5 * n);
  }
};

template <>
struct RecordThreads<mk::TextParams> : markora_test::FactsOf<mk::TextParams> {
  static Record sample() {
    return Record(std::string(40, 't'), mk::Box(1, 2, 3, 4), mk::VERTICALALIGNMENT_MIDDLE,
                  mk::HORIZONTALALIGNMENT_RIGHT, std::string(40, 'f'), 12);
  }
  static Record greater() {
    Record record = sample();
    record.setFontSize(13);
    return record;
  }
  static bool readsSample(const Record& r) {
    return r.getText() == std::string(40, 't') && r.getTextBox() == mk::Box(1, 2, 3, 4) &&
           r.getVerticalAlignment() == mk::VERTICALALIGNMENT_MIDDLE &&
           r.getHorizontalAlignment() == mk::HORIZONTALALIGNMENT_RIGHT &&
           r.getFont() == std::string(40, 'f') && r.getFontSize() == 12;
  }
  static void change(Record& r, int n) {
    r.setText(std::to_string(n) + std::string(40, 'x'));
    mk::Box box = r.getTextBox();  // the nested box too, so a shared one would show
    box.setMinX(n);
    r.setTextBox(std::move(box));
    r.setVerticalAlignment(static_cast<mk::VerticalAlignment>(n % 3));
    r.setHorizontalAlignment(static_cast<mk::HorizontalAlignment>(n % 3));
    r.setFont(std::string(40, 'g') + std::to_string(n));
    r.setFontSize(n);
  }
};

template <>
struct RecordThreads<mk::PageNumberSettings> : markora_test::FactsOf<mk::PageNumberSettings> {
  static Record sample() {
    return Record(3, mk::PAGENUMBERLOCATION_BOTTOM_LEFT, std::string(40, 'p'),
                  std::string(40, 's'), std::string(40, 'f'), 9);
  }
  static Record greater() {
    return Record(4, mk::PAGENUMBERLOCATION_TOP_LEFT, "", "", std::nullopt, std::nullopt);
  }
  static bool readsSample(const Record& r) {
    return r.getStartingNumber() == 3 && r.getLocation() == mk::PAGENUMBERLOCATION_BOTTOM_LEFT &&
           r.getPrefix() == std::string(40, 'p') && r.getSuffix() == std::string(40, 's') &&
           r.hasFont() && r.getFont() == std::string(40, 'f') && r.hasFontSize() &&
           r.getFontSize() == 9 && r.getOrDefaultFont("") == std::string(40, 'f') &&
           r.getOrDefaultFontSize(0) == 9;
  }
  static void change(Record& r, int n) {
    r.setStartingNumber(n);
    r.setLocation(static_cast<mk::PageNumberLocation>(n % 6));
    r.setPrefix(std::string(40, 'q') + std::to_string(n));
    r.setSuffix(std::to_string(n));
    if (n % 2 == 0) {
      r.setFont(std::to_string(n) + std::string(40, 'h'));
      r.clearFontSize();
    } else {
      r.clearFont();
      r.setFontSize(n);
    }
  }
};

template <typename Traits>
class ConcurrentRecords : public testing::Test {};

TYPED_TEST_SUITE(ConcurrentRecords, markora_test::FactsOfEveryRecord<RecordThreads>,
                 markora_test::FactsName);

// Every read the library offers, on one record from every thread at once; the handler and the
// brokers are shared too, so their counts change on every thread.
TYPED_TEST(ConcurrentRecords, OneRecordIsReadByManyThreadsAtOnce) {
  using Record = typename TypeParam::Record;
  const Record shared = TypeParam::sample();
  const Record equal = TypeParam::sample();
  const Record greater = TypeParam::greater();
  const auto handler = std::make_shared<tx::ConnectionHandler>();
  const auto brokers = mk::MakeInterfaceBrokers();
  const std::string text = shared.toString();
  const int size = TypeParam::Marshaller::SizeOf(shared);
  const Bytes bytes = markora_catalog::wireForm(shared);
  ASSERT_TRUE(TypeParam::readsSample(shared));

  const std::vector<int> failures = failuresOnThreads([&](int, int) {
    const Stream stream = std::make_shared<tx::ByteStream>();  // a stream of its own
    TypeParam::Marshaller::Encode(stream, shared, handler, brokers);
    return TypeParam::readsSample(shared) && shared.equals(equal) && shared == equal &&
           shared < greater && !(greater < shared) && shared.lessThan(greater) &&
           shared.toString() == text && inserted(shared) == text &&
           mk::ToString(shared) == text && TypeParam::Marshaller::SizeOf(shared) == size &&
           stream->Bytes() == bytes;
  });
  EXPECT_EQ(failures, kNoFailures);
  EXPECT_TRUE(TypeParam::readsSample(shared));
}

// Each thread copies the one shared record and then writes only its copies, by every setter,
// copy and move assignment, and a decode from its own stream: copies are deep, so no write
// reaches another thread's record or the shared one.
TYPED_TEST(ConcurrentRecords, DifferentRecordsAreWrittenOnDifferentThreads) {
  using Record = typename TypeParam::Record;
  const Record shared = TypeParam::sample();
  const auto handler = std::make_shared<tx::ConnectionHandler>();
  const auto brokers = mk::MakeInterfaceBrokers();

  const std::vector<int> failures = failuresOnThreads([&](int thread, int round) {
    const int n = thread * kRounds + round;
    Record own(shared);
    TypeParam::change(own, n);
    Record expected = TypeParam::sample();
    TypeParam::change(expected, n);

    Record assigned = TypeParam::greater();
    assigned = own;
    Record moved = TypeParam::greater();
    moved = std::move(assigned);
    const Stream stream = std::make_shared<tx::ByteStream>();
    TypeParam::Marshaller::Encode(stream, moved, handler, brokers);
    const Record decoded = TypeParam::Marshaller::Decode(stream, handler, brokers);
    return own == expected && moved == expected && decoded == expected &&
           TypeParam::readsSample(shared);
  });
  EXPECT_EQ(failures, kNoFailures);
  EXPECT_TRUE(TypeParam::readsSample(shared));
}

// ---- Enumerations ----

// Printing and parsing every enumerator of type E, a value outside, and a text that names none.
template <typename E>
bool namesRoundTrip(int count, const std::string& fallback, const std::string& not_a_name) {
  bool all_agree = true;
  for (int number = 0; number < count; ++number) {
    const auto value = static_cast<E>(number);
    const std::string name = mk::ToString(value);
    std::istringstream in(name);
    E parsed = static_cast<E>(-1);
    in >> parsed;
    all_agree = all_agree && inserted(value) == name && mk::FromString<E>(name) == value &&
                parsed == value;
  }
  return all_agree && mk::ToString(static_cast<E>(count)) == fallback &&
         mk::FromString<E>(not_a_name) == static_cast<E>(0);
}

TEST(ConcurrentNames, EveryThreadParsesAndPrintsTheNames) {
  const markora_test::ReportCount reports;  // the texts that name nothing report here
  const std::vector<int> failures = failuresOnThreads([](int, int) {
    return namesRoundTrip<mk::BitmapColorType>(3, "unknown BitmapColorType",
                                               "BITMAPCOLORTYPE_RED") &&
           namesRoundTrip<mk::HorizontalAlignment>(3, "unknown HorizontalAlignment", "left") &&
           namesRoundTrip<mk::VerticalAlignment>(3, "unknown VerticalAlignment", "") &&
           namesRoundTrip<mk::PageNumberLocation>(6, "unknown PageNumberLocation",
                                                  "PAGENUMBERLOCATION_TOP_LEFT ");
  });
  EXPECT_EQ(failures, kNoFailures);
  EXPECT_EQ(reports.reports(), 4L * kThreads * kRounds);
}

// ---- Numbers beside the host's C locale ----

// The library's numbers never pass through the C library's locale: not even for a moment, as a
// switch of the process's LC_NUMERIC to "C" and back would, which the host's printf on another
// thread would see and two such switches at once could corrupt.
TEST(ConcurrentNumbers, TextsBesideAHostThatPrintsWithADecimalComma) {
  const markora_test::CLibraryDecimalComma comma;
  if (!comma.unavailable().empty()) {
    GTEST_SKIP() << comma.unavailable();
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::string box_text =
      "Box; min_x=0.5; min_y=" + mk::ToString(nan) + "; max_x=-inf; max_y=1e-07";
  const std::vector<int> failures = failuresOnThreads([&](int thread, int) {
    if (thread == 0) {  // the host
      return markora_test::printfText(0.5) == "0,5";
    }
    return mk::ToString(0.5) == "0.5" && mk::ToString(-inf) == "-inf" &&
           mk::Box(0.5, nan, -inf, 1e-7).toString() == box_text;
  });
  EXPECT_EQ(failures, kNoFailures);
}

}  // namespace
