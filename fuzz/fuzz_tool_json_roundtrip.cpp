// The tool's JSON mapping, both ways: bytes decoded to JSON Lines and encoded back are the same
// bytes (up to the first damage, the values before it), and JSON that is malformed or holds no
// value is refused with the tool's usage error, never anything else.

#include "tool_oracle.h"

#include "json_encode.h"
#include "json_mapping.h"

#include <cstring>
#include <limits>

namespace {

using namespace markora_fuzz_tool;

// On 32-bit x86 a signalling NaN comes back quiet from the runtime's Decode.
bool signallingNanComesBackQuiet() {
  const double signalling = std::numeric_limits<double>::signaling_NaN();
  const auto stream = catalog::streamOf();
  const auto handler = std::make_shared<tx::ConnectionHandler>();
  tx::DoubleMarshaller::Encode(stream, signalling, handler);
  const double back = tx::DoubleMarshaller::Decode(stream, handler);
  return std::memcmp(&back, &signalling, sizeof back) != 0;
}

// Encodes JSON Lines; nothing but a usage error may stop it.
std::optional<Bytes> encode(const std::string& type, const std::string& lines) {
  const Bytes input(lines.begin(), lines.end());
  PiecewiseSource source(input, 1 << 16);
  Bytes encoded;
  try {
    markora_tool::encodeJsonLines(type, source, [&](const Bytes& bytes) {
      encoded.insert(encoded.end(), bytes.begin(), bytes.end());
    });
  } catch (const markora_tool::UsageError&) {
    return std::nullopt;
  }
  return encoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<markora_fuzz::ToolInput> input = markora_fuzz::toolInput(data, size);
  if (!input) {
    return 0;
  }
  static const bool nan_quieted = signallingNanComesBackQuiet();
  const std::string& type = input->type;
  const Bytes& bytes = input->bytes;
  markora_tool::DecodeRequest request;
  request.json = true;
  const Run run = decode(type, bytes, request);

  // The value lines, and where the damage begins.
  std::string values;
  std::uint64_t end = bytes.size();
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const Json json = Json::parse(line);
    if (json.contains("damage")) {
      if (!run.damage) {
        broken("a damage object without damage: " + line);
      }
      end = json.at("offset").get<std::uint64_t>();
    } else {
      values += line + "\n";
    }
  }
  const std::optional<Bytes> encoded = encode(type, values);
  if (!encoded) {
    broken("encode --json refuses what decode --json wrote:\n" + values);
  }
  if (*encoded != Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end))) {
    // Where the platform quiets a signalling NaN, the bytes that come back decode to the same
    // JSON at least.
    markora_tool::DecodeRequest again;
    again.json = true;
    if (!nan_quieted || decode(type, *encoded, again).out != values) {
      broken("decode --json | encode --json changed the bytes of:\n" + values);
    }
  }

  // Malformed JSON: the input's bytes as lines, and the values' lines with one byte changed.
  encode(type, std::string(bytes.begin(), bytes.end()));
  if (!values.empty()) {
    std::string changed = values;
    changed[size % changed.size()] = static_cast<char>(data[size / 2]);
    encode(type, changed);
  }
  return 0;
}
