// What the tool's fuzz targets hold its decoding core to. An input names a type, then gives the
// bytes to decode (tool_input.h); the tool runs in-process on them, and every property broken
// aborts with a message.
#ifndef MARKORA_FUZZ_TOOL_ORACLE_H
#define MARKORA_FUZZ_TOOL_ORACLE_H

#include "decoder.h"
#include "finding.h"
#include "tool_input.h"
#include "tool_errors.h"

#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <optional>
#include <sstream>
#include <string>

namespace markora_fuzz_tool {

namespace catalog = markora_catalog;
namespace mk = velt::iface::markora;
namespace tx = velt::proglibs::tarnex;
using catalog::Bytes;
// Only to read what the tool wrote, in the order it wrote it.
using Json = nlohmann::ordered_json;

// A length limit small enough that a fuzz input reaches it, so that memory stays bounded.
constexpr std::uint64_t kMaxLength = 4096;

using markora_fuzz::broken;

// Hands out its bytes in pieces of a size the input picks, as a pipe would.
class PiecewiseSource : public markora_tool::ByteSource {
 public:
  PiecewiseSource(const Bytes& bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  std::size_t readSome(unsigned char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, piece_, bytes_.size() - next_});
    std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(next_),
              bytes_.begin() + static_cast<std::ptrdiff_t>(next_ + count), buffer);
    next_ += count;
    return count;
  }

 private:
  const Bytes& bytes_;
  std::size_t piece_;
  std::size_t next_ = 0;
};

// What one decode printed, and the message of the damage it ended at, if any. Only the tool's
// own errors may come out of it; damage is the only one bytes can cause.
struct Run {
  std::string out;
  std::optional<std::string> damage;
  std::string reports;  // with keep_going, each damaged range as told
  markora_tool::DecodeSummary summary;
};

inline Run decode(const std::string& type, const Bytes& bytes,
                  markora_tool::DecodeRequest request, std::size_t piece = 1 << 16) {
  PiecewiseSource input(bytes, piece);
  std::ostringstream out;
  Run run;
  request.max_length = kMaxLength;
  if (request.keep_going) {
    request.report = [&](const std::string& message) { run.reports += message + "\n"; };
  }
  try {
    run.summary = markora_tool::decodeValues(type, input, out, request);
  } catch (const markora_tool::DamagedInput& error) {
    run.damage = error.what();
  } catch (const markora_tool::ToolError& error) {
    broken(std::string("decode threw exit ") + std::to_string(error.code()) + ": " +
           error.what());
  }
  run.out = out.str();
  return run;
}

inline std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The line a view prints after a suspect value's own.
constexpr std::string_view kSuspectLine = "\n  suspect: ";

// The text with the suspect lines taken out, and how many there were.
inline std::string withoutSuspectLines(const std::string& text, std::size_t& suspect) {
  std::string kept;
  suspect = 0;
  std::size_t from = 0;
  for (std::size_t at = text.find(kSuspectLine); at != std::string::npos;
       at = text.find(kSuspectLine, from)) {
    ++suspect;
    kept.append(text, from, at + 1 - from);
    from = text.find('\n', at + 1) + 1;
  }
  kept.append(text, from, std::string::npos);
  return kept;
}

}  // namespace markora_fuzz_tool

#endif  // MARKORA_FUZZ_TOOL_ORACLE_H
