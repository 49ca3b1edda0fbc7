// Writes the seed corpus of every fuzz target, or checks that the checked-in one is current:
// encodings of representative values, small and large, made by the library's own marshallers,
// every truncation of one of them, a few that announce more than they hold, and for the name
// parser the names, near misses and texts that no name resembles.
//
//   markora_fuzz_corpus <corpus dir>          rewrites the seeds; regression-* files stay
//   markora_fuzz_corpus --check <corpus dir>  fails unless the seeds are there, byte for byte,
//                                             and every other file is a regression-* case

#include <markora_catalog/samples.h>
#include <markora_catalog/types.h>
#include <markora_catalog/wire.h>

#include "targets.h"
#include "tool_input.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace catalog = markora_catalog;
namespace mk = velt::iface::markora;

using catalog::Bytes;
using catalog::wireForm;
// Target, then file name, then contents.
using Corpus = std::map<std::string, std::map<std::string, Bytes>>;

constexpr const char* kRegressionPrefix = "regression-";

// Every sample of T from the catalog, each under its name.
template <typename T>
std::map<std::string, Bytes> sampleSeeds() {
  std::map<std::string, Bytes> files;
  for (const auto& sample : catalog::samplesOf<T>()) {
    files[sample.name] = wireForm(sample.value);
  }
  return files;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The stand-in's string length prefix at offset, overwritten to announce length bytes.
Bytes withLength(Bytes bytes, std::size_t offset, std::uint32_t length) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes.at(offset + i) = static_cast<unsigned char>(length >> (8 * i));
  }
  return bytes;
}

// Every proper prefix of bytes, the empty one included: cut-00, cut-01, ...
void addTruncations(std::map<std::string, Bytes>& files, const Bytes& bytes) {
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    char name[16];
    std::snprintf(name, sizeof name, "cut-%02u", static_cast<unsigned>(cut));
    files[name] = Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
  }
}

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Beside each record's samples: bytes after a value, every truncation of one, and for a
// length prefix or a presence byte, values that say more than there is or other bytes than
// Encode writes. A record without seeds of its own gets those of its second sample.
template <typename R>
void addDamaged(std::map<std::string, Bytes>& files, catalog::TypeTag<R>) {
  const Bytes second = wireForm(catalog::samplesOf<R>().at(1).value);
  files["trailing-bytes"] = second + Bytes{0xFF};
  addTruncations(files, second);
}

void addDamaged(std::map<std::string, Bytes>& files, catalog::TypeTag<mk::Box>) {
  const Bytes one_two_three_four = files.at("one-two-three-four");
  // Comes back quiet on 32-bit x86, which the oracle allows for there.
  files["signalling-nan"] =
      wireForm(mk::Box(std::numeric_limits<double>::signaling_NaN(), 0, 0, 0));
  files["trailing-bytes"] = one_two_three_four + Bytes{0xFF, 0xFF};
  addTruncations(files, one_two_three_four);
}

void addDamaged(std::map<std::string, Bytes>& files, catalog::TypeTag<mk::TextParams>) {
  const Bytes hello = files.at("hello");
  const std::size_t font_offset = 4 + 12 + 32 + 8;
  files["trailing-bytes"] = hello + Bytes{0x01};
  files["text-length-beyond-end"] = withLength(hello, 0, 0xFFFFFFFF);
  files["font-length-beyond-end"] = withLength(hello, font_offset, 0x7FFFFFFF);
  files["font-length-one-too-many"] = withLength(hello, font_offset, 6);
  addTruncations(files, hello);
}

void addDamaged(std::map<std::string, Bytes>& files, catalog::TypeTag<mk::PageNumberSettings>) {
  const Bytes full = files.at("full");
  const std::size_t font_presence = 4 + 4 + 9 + 9;
  const std::size_t size_presence = font_presence + 1 + 8;
  Bytes odd_presence = full;
  odd_presence.at(font_presence) = 0x02;
  odd_presence.at(size_presence) = 0xFF;
  files["presence-02-and-ff"] = odd_presence;
  files["trailing-bytes"] = full + Bytes{0x00};
  files["prefix-length-beyond-end"] = withLength(full, 8, 0xFFFFFFFF);
  addTruncations(files, full);
}

// One decoder's seeds serve all four: the enumeration decoders read the same bytes.
std::map<std::string, Bytes> enumSeeds() {
  using E = mk::PageNumberLocation;
  const int after_last = catalog::enumeratorCount<E>();
  std::map<std::string, Bytes> files;
  for (const int value : {0, 1, 2, 3, 5, after_last, -1, INT_MIN, INT_MAX}) {
    files["value-" + std::to_string(value)] = wireForm(static_cast<E>(value));
  }
  files["trailing-bytes"] = wireForm(mk::PAGENUMBERLOCATION_BOTTOM_RIGHT) + Bytes{0x02, 0x00};
  addTruncations(files, wireForm(mk::PAGENUMBERLOCATION_BOTTOM_RIGHT));
  return files;
}

template <typename E>
void addNames(std::map<std::string, Bytes>& files) {
  for (const auto& enumerator : catalog::enumeratorsOf<E>()) {
    const std::string name = mk::ToString<E>(enumerator.value);
    files["name-" + name] = textBytes(name);
  }
  const std::string fallback = mk::ToString<E>(static_cast<E>(-1));
  files["fallback-" + fallback.substr(fallback.find(' ') + 1)] = textBytes(fallback);
}

std::map<std::string, Bytes> nameSeeds() {
  std::map<std::string, Bytes> files;
  catalog::forEachEnumeration([&](auto tag) { addNames<typename decltype(tag)::type>(files); });
  const std::string name = "HORIZONTALALIGNMENT_CENTER";
  files["empty"] = {};
  files["lower-case"] = textBytes("horizontalalignment_center");
  files["blank-before"] = textBytes(" " + name);
  files["blank-after"] = textBytes(name + " ");
  files["line-end-after"] = textBytes(name + "\n");
  files["two-names"] = textBytes(name + " HORIZONTALALIGNMENT_LEFT");
  files["zero-byte-inside"] = textBytes(name + std::string(1, '\0') + "tail");
  files["prefix-of-a-name"] = textBytes("PAGENUMBERLOCATION_BOTTOM");
  files["name-and-more"] = textBytes("PAGENUMBERLOCATION_BOTTOM_RIGHTX");
  files["same-length-other-name"] = textBytes("VERTICALALIGNMENT_MIDDLX");
  files["format-directives"] = textBytes("%s%n%x%%%999999999d");
  files["control-and-high-bytes"] = textBytes("\x1b[2J\r\x7f\x80\xff");
  files["long"] = textBytes(std::string(2000, 'A'));
  return files;
}

// The tool's targets read a line naming the type first (tool_input.h): every decoder seed of a
// type behind its name, and a few JSON lines for the way back.
std::map<std::string, Bytes> toolSeeds(const Corpus& corpus) {
  std::map<std::string, Bytes> files;
  catalog::forEachType([&](auto tag) {
    using T = typename decltype(tag)::type;
    const std::string name(catalog::nameOf<T>());
    std::string target = "fuzz_enum_decode";
    if constexpr (catalog::is_record<T>) {
      target = markora_fuzz::decodeTarget<T>();
    }
    for (const auto& [file, bytes] : corpus.at(target)) {
      files[name + "-" + file] = markora_fuzz::toolInputLine(name) + bytes;
    }
  });
  // The same bytes as they arrive from a pipe, three at a time.
  files["pieces-of-three"] = markora_fuzz::toolInputLine("TextParams 3") +
                             wireForm(catalog::samplesOf<mk::TextParams>().front().value);
  const auto json = [](std::string_view type, const std::string& lines) {
    return markora_fuzz::toolInputLine(type) + textBytes(lines);
  };
  files["json-text-params"] =
      json("TextParams", "{\"fields\":{\"text\":\"\\u03a9\",\"text_box\":{\"min_x\":-0.0,"
                         "\"max_y\":\"nan:0x7FF8000000000001\"},\"font\":{\"hex\":\"FF\"}}}\n");
  files["json-page-number-settings"] =
      json("PageNumberSettings", "{\"type\":\"PageNumberSettings\",\"fields\":{\"font\":null,"
                                 "\"font_size\":7,\"location\":99},\"noncanonical\":[{\"field\":"
                                 "\"font_size\",\"byte\":2}]}\n\n{\"fields\":{}}\n");
  // Lines that a parser may take for less than they are: a NUL after a value, a key twice.
  files["json-nul-line"] =
      json("Box", std::string("{\"fields\":{\"min_x\":1}}\0{\"fields\":{\"min_x\":5}}\n", 46));
  files["json-duplicate-key"] =
      json("TextParams", "{\"fields\":{\"text_box\":{\"min_x\":1,\"min_x\":-0}}}\n");
  // A seed the targets could not read would be skipped, and every replay pass unseen.
  for (const auto& [file, bytes] : files) {
    const std::string line(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\n'));
    const auto input = markora_fuzz::toolInput(bytes.data(), bytes.size());
    if (!input ||
        line != input->type + (input->piece ? " " + std::to_string(*input->piece) : "")) {
      throw std::logic_error("the tool's fuzz targets cannot read the seed " + file);
    }
  }
  return files;
}

Corpus seeds() {
  Corpus corpus;
  catalog::forEachRecord([&](auto tag) {
    using R = typename decltype(tag)::type;
    std::map<std::string, Bytes>& files = corpus[markora_fuzz::decodeTarget<R>()];
    files = sampleSeeds<R>();
    addDamaged(files, tag);
  });
  corpus["fuzz_enum_decode"] = enumSeeds();
  corpus["fuzz_enum_names"] = nameSeeds();
  const std::map<std::string, Bytes> tool = toolSeeds(corpus);
  corpus["fuzz_tool_json_roundtrip"] = tool;
  corpus["fuzz_tool_views"] = tool;
  return corpus;
}

bool isRegression(const fs::path& file) {
  return file.filename().string().rfind(kRegressionPrefix, 0) == 0;
}

bool readAll(const fs::path& path, Bytes& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int write(const fs::path& root, const Corpus& corpus) {
  for (const auto& [target, files] : corpus) {
    const fs::path dir = root / target;
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file() && !isRegression(entry.path())) {
        fs::remove(entry.path());
      }
    }
    for (const auto& [name, bytes] : files) {
      std::ofstream out(dir / name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", (dir / name).string().c_str());
        return 1;
      }
    }
    std::printf("%s: %u seeds\n", dir.string().c_str(), static_cast<unsigned>(files.size()));
  }
  return 0;
}

int check(const fs::path& root, const Corpus& corpus) {
  int problems = 0;
  for (const auto& [target, files] : corpus) {
    const fs::path dir = root / target;
    for (const auto& [name, bytes] : files) {
      Bytes found;
      if (!readAll(dir / name, found)) {
        std::fprintf(stderr, "missing seed: %s\n", (dir / name).string().c_str());
        ++problems;
      } else if (found != bytes) {
        std::fprintf(stderr, "stale seed: %s\n", (dir / name).string().c_str());
        ++problems;
      }
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
      const std::string name = entry.path().filename().string();
      if (!isRegression(entry.path()) && files.count(name) == 0) {
        std::fprintf(stderr, "neither a seed nor a %s* case: %s\n", kRegressionPrefix,
                     entry.path().string().c_str());
        ++problems;
      }
    }
  }
  if (problems != 0) {
    std::fprintf(stderr, "the corpus is not current: run markora_fuzz_corpus %s\n",
                 root.string().c_str());
    return 1;
  }
  std::printf("the seeds of %u targets are current\n", static_cast<unsigned>(corpus.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool checking = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !checking) {
    std::fprintf(stderr, "usage: %s [--check] <corpus dir>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[argc - 1];
  try {
    return checking ? check(root, seeds()) : write(root, seeds());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
