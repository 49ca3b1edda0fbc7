// What the fuzz targets check beyond not crashing, shared by all of them.
//
// A record decoder's input is also walked here field by field, the fields and their kinds as
// the catalog lists them, each by the stand-in runtime's wire form (an int or an enumeration
// is 4 bytes, a double 8, a string a 4-byte length, least significant first, then its bytes,
// an optional a presence byte and, unless that is 00, its value), never by the marshallers.
// The walk says whether every field is there and where a decode must stop: after the last
// field, or at the first field that is not whole, since a failed read consumes nothing.
#ifndef MARKORA_FUZZ_ORACLE_H
#define MARKORA_FUZZ_ORACLE_H

#include <markora/markora.h>
#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>
#include <tarnex/tarnex.h>

#include "finding.h"
#include "support/log_capture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>

namespace markora_fuzz {

namespace catalog = markora_catalog;
namespace mk = velt::iface::markora;
namespace tx = velt::proglibs::tarnex;

using catalog::Bytes;
using catalog::loadLittleEndian32;
using catalog::streamOf;
using catalog::WireKind;

// ---- The wire form, walked without the marshallers ----

class WireWalk {
 public:
  WireWalk(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // Each takes one field when all of it is there; otherwise it takes nothing and says false.
  bool integer() { return take(4); }  // an int or an enumeration

  bool real() {
    if (!take(8)) {
      return false;
    }
#if defined(__i386__) || defined(_M_IX86)
    // A double returned through the x87 unit comes back quiet: a limit of 32-bit x86, not of
    // the codec, so a signalling NaN is expected back with its quiet bit set.
    constexpr std::uint64_t kExponent = 0x7FF0000000000000, kFraction = 0x000FFFFFFFFFFFFF;
    constexpr unsigned char kQuietBitOfByte6 = 0x08;
    unsigned char* field = &canonical_[canonical_.size() - 8];
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
      bits = bits << 8 | field[i];
    }
    if ((bits & kExponent) == kExponent && (bits & kFraction) != 0) {
      field[6] = static_cast<unsigned char>(field[6] | kQuietBitOfByte6);
    }
#endif
    return true;
  }

  bool string() {
    if (left() < 4) {
      return false;
    }
    const std::uint32_t length = loadLittleEndian32(data_ + position_);
    return length <= left() - 4 && take(4 + std::size_t{length});
  }

  // A presence byte, then the field unless the byte is 00. Encode writes the byte back as 01
  // or 00, whatever other byte was read.
  bool optional(bool (WireWalk::*field)()) {
    if (left() < 1) {
      return false;
    }
    const bool present = data_[position_] != 0x00;
    ++position_;
    canonical_.push_back(present ? 0x01 : 0x00);
    return !present || (this->*field)();
  }

  // Every field of R in turn; false at the first that is not whole.
  template <typename R>
  bool record() {
    bool whole = true;
    catalog::forEachField<R>([&](const auto& field) {
      using F = std::decay_t<decltype(field)>;
      if (whole) {
        whole = F::optional ? optional(&WireWalk::value<typename F::Value>)
                            : value<typename F::Value>();
      }
    });
    return whole;
  }

  // Where a decode of the walked fields must stop.
  std::size_t end() const { return position_; }
  // The bytes walked as Encode writes the decoded value back.
  const Bytes& canonical() const { return canonical_; }

 private:
  // One value of the wire kind of V.
  template <typename V>
  bool value() {
    constexpr WireKind kind = catalog::kindOf<V>();
    if constexpr (kind == WireKind::integer || kind == WireKind::enumeration) {
      return integer();
    } else if constexpr (kind == WireKind::real) {
      return real();
    } else if constexpr (kind == WireKind::string) {
      return string();
    } else {
      return record<V>();
    }
  }

  std::size_t left() const { return size_ - position_; }

  bool take(std::size_t count) {
    if (count > left()) {
      return false;
    }
    // Appended through resize: GCC 12 for 32-bit MinGW takes an insert at end() for a write
    // past the end (a false -Wstringop-overflow).
    const std::size_t size = canonical_.size();
    canonical_.resize(size + count);
    std::copy_n(data_ + position_, count,
                canonical_.begin() + static_cast<std::ptrdiff_t>(size));
    position_ += count;
    return true;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  Bytes canonical_;
};

// ---- Records ----

// Whether any double of the record, nested ones included, is a NaN.
template <typename R>
bool holdsNaN(const R& value) {
  bool nan = false;
  catalog::forEachField<R>([&](const auto& field) {
    using V = typename std::decay_t<decltype(field)>::Value;
    if constexpr (catalog::kindOf<V>() == WireKind::real) {
      nan = nan || std::isnan(field.get(value));
    } else if constexpr (catalog::kindOf<V>() == WireKind::record) {
      nan = nan || holdsNaN(field.get(value));
    }
  });
  return nan;
}

// Whether the same optional fields are present in both.
template <typename R>
bool samePresence(const R& a, const R& b) {
  bool same = true;
  catalog::forEachField<R>(
      [&](const auto& field) { same = same && field.present(a) == field.present(b); });
  return same;
}

// Decodes a record from the input. It succeeds exactly when the walk finds every field, and
// stops where the walk stops, also when it fails. A decoded value has SizeOf the bytes it came
// from, re-encodes to them, and decodes from them again to the same value with the same
// optionals present. Only StreamError is caught: any other exception is a finding.
template <typename Record>
void checkRecordDecode(const std::uint8_t* data, std::size_t size) {
  using Marshaller = typename catalog::Wire<Record>::Marshaller;
  WireWalk walk(data, size);
  const bool whole = walk.record<Record>();

  const auto stream = streamOf(Bytes(data, data + size));
  const auto handler = std::make_shared<tx::ConnectionHandler>();
  const auto brokers = mk::MakeInterfaceBrokers();
  std::optional<Record> value;
  try {
    value.emplace(Marshaller::Decode(stream, handler, brokers));
  } catch (const tx::StreamError& error) {
    require(error.what()[0] != '\0', "a StreamError says what went wrong");
  }
  require(value.has_value() == whole, "a decode succeeds exactly when every field is whole");
  require(size - stream->Remaining() == walk.end(),
          "a decode stops after its last field, or where the failed read found the stream");
  if (!value) {
    return;
  }

  require(Marshaller::SizeOf(*value) == static_cast<int>(walk.end()),
          "SizeOf is the number of bytes decoded");
  const Bytes bytes = catalog::wireForm(*value);
  require(bytes == walk.canonical(), "re-encoding writes the bytes the value was decoded from");

  const auto again_stream = streamOf(bytes);
  const Record again = Marshaller::Decode(again_stream, handler, brokers);
  require(again_stream->Remaining() == 0, "the re-encoded bytes decode to their end");
  require(catalog::wireForm(again) == bytes,
          "decoding the re-encoded bytes gives the same value, bit for bit");
  require(samePresence(again, *value), "decoding again gives the same optionals present");
  const Record copy = *value;
  require(holdsNaN(*value) || (again == *value && copy == *value),
          "a value without NaN equals its copy and what its bytes decode to again");
}

// ---- Enumerations ----

// Decodes an enumeration from the input: any 4 bytes give their value, least significant
// first, and consume exactly 4; fewer are refused with StreamError and consume nothing. The
// value re-encodes to those bytes and prints as its name when it is an enumerator, which then
// parses back to it, or as the fallback text when it is not.
template <typename E>
void checkEnumDecode(const std::uint8_t* data, std::size_t size) {
  using Marshaller = typename catalog::Wire<E>::Marshaller;
  const auto stream = streamOf(Bytes(data, data + size));
  const auto handler = std::make_shared<tx::ConnectionHandler>();
  std::optional<E> value;
  try {
    value = Marshaller::Decode(stream, handler);
  } catch (const tx::StreamError&) {
  }
  if (size < 4) {
    require(!value && stream->Remaining() == size,
            "fewer than 4 bytes are refused, and nothing is consumed");
    return;
  }
  require(value && stream->Remaining() == size - 4, "4 bytes decode, and no more are consumed");
  const std::uint32_t bits = loadLittleEndian32(data);
  std::int32_t expected;
  std::memcpy(&expected, &bits, sizeof expected);
  require(static_cast<int>(*value) == expected,
          "the value is the 4 bytes as a signed integer, least significant first");
  require(Marshaller::SizeOf(*value) == 4, "SizeOf is 4");
  const auto out = streamOf({});
  Marshaller::Encode(out, *value, handler);
  require(out->Bytes() == Bytes(data, data + 4), "re-encoding writes the 4 bytes decoded");

  markora_test::LogCapture log;
  const std::string text = mk::ToString<E>(*value);
  if (expected >= 0 && expected < catalog::enumeratorCount<E>()) {
    require(mk::FromString<E>(text) == *value && log.records().empty(),
            "an enumerator prints as a name that parses back to it");
  } else {
    require(text == "unknown " + std::string(catalog::nameOf<E>()),
            "a value that names no enumerator prints as the fallback text");
  }
}

// Parses the text as a name of E. The result is the enumerator whose name the text is, byte
// for byte, unreported; for any other text it is 0, with exactly one fatal report whose message
// is the format filled in with the text up to its first zero byte. operator>> stores the same
// for the stream's whole text, however much was read, and leaves its position and state alone.
template <typename E>
void checkNameParse(const std::string& text) {
  markora_test::LogCapture log;
  int named = -1;
  for (int number = 0; number < catalog::enumeratorCount<E>(); ++number) {
    if (text == mk::ToString<E>(static_cast<E>(number))) {
      named = number;
    }
  }
  const E parsed = mk::FromString<E>(text);
  const std::size_t reports = named >= 0 ? 0 : 1;
  if (named >= 0) {
    require(parsed == named && log.records().empty(), "a name parses to its enumerator");
  } else {
    require(parsed == 0, "a text that is no name parses as the enumerator 0");
    require(log.records().size() == 1, "a text that is no name makes exactly one report");
    const markora_test::LogRecord& report = log.records().front();
    const std::string lead = "Value is not a " + std::string(catalog::nameOf<E>()) + ": ";
    require(report.format == lead + "%s" &&
                report.message == lead + text.substr(0, text.find('\0')),
            "the report's message is the format filled in with the text up to a zero byte");
    require(report.severity == 1 && report.code == 11504 && report.component == "MARKORA" &&
                report.function == "velt::iface::markora::FromString",
            "the report carries the library's severity, code, component and function");
  }

  // A fresh stream, one read half-way, and one failed at its end.
  std::istringstream in(text);
  for (int round = 0; round < 3; ++round) {
    if (round == 1) {
      in.ignore(static_cast<std::streamsize>(text.size() / 2));
    } else if (round == 2) {
      in.ignore(static_cast<std::streamsize>(text.size()));
      in.get();
    }
    const auto position = in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    const std::ios_base::iostate state = in.rdstate();
    const std::size_t before = log.records().size();
    E value = static_cast<E>(-1);
    in >> value;
    require(value == parsed, "operator>> stores what FromString gives for the whole text");
    require(log.records().size() == before + reports, "operator>> reports as FromString does");
    require(in.rdstate() == state &&
                in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in) == position,
            "operator>> leaves the stream's position and state as they were");
  }
}

}  // namespace markora_fuzz

#endif  // MARKORA_FUZZ_ORACLE_H
