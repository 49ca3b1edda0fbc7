// Writes the pages the browser tests open, through the tool's own capturePage:
//   make_pages FIXTURES OUT
// OUT/<name>.html for each FIXTURES/<name>.jsonl, and OUT/large.html: the values of
// FIXTURES/good.jsonl over and over until they hold 1 MiB, then FIXTURES/damaged.jsonl, each
// line's offsets shifted to where it lands.

#include "capture_page.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::size_t kLargeSize = 1024 * 1024;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Flushing here brings a failed write, such as a full disk, to light while it can still be
  // thrown; the destructor would close the file without reporting it.
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

// The lines of a capture, and the bytes they cover.
struct Lines {
  std::vector<Json> lines;
  // The largest capture_size among the lines, or 0 if there are none. largeRegions divides by the
  // span of the good lines, so that one must be above 0.
  std::size_t span = 0;
};

// Skips empty lines. A line that is not valid JSON throws, which ends the run through the handler
// in main.
Lines readLines(const std::string& text) {
  Lines result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) {
      result.lines.push_back(Json::parse(line));
      result.span =
          std::max(result.span, result.lines.back()["capture_size"].get<std::size_t>());
    }
  }
  return result;
}

std::string largeRegions(const std::string& good_text, const std::string& damaged_text) {
  const Lines good = readLines(good_text);
  const Lines damaged = readLines(damaged_text);
  // Rounds up, so the copies reach kLargeSize or just pass it: a span of 300 gives 3496 copies,
  // 1048800 bytes.
  const std::size_t copies = (kLargeSize + good.span - 1) / good.span;
  // Needed before the first append, since each line written carries the size of the whole capture.
  const std::size_t size = copies * good.span + damaged.span;
  std::string out;
  int number = 0;
  // Takes the line by value, because the same good line is appended once per copy and must start
  // each time from its unshifted offsets.
  const auto append = [&](Json line, std::size_t shift) {
    if (line.contains("number")) {
      // The count runs on across copies and into the damaged lines, so no number repeats; lines
      // without one stay without.
      line["number"] = ++number;
    }
    line["offset"] = line["offset"].get<std::size_t>() + shift;
    line["capture_size"] = size;
    // Region offsets count from the start of the capture, not of their line, so they move by the
    // same shift.
    for (Json& region : line["regions"]) {
      region["offset"] = region["offset"].get<std::size_t>() + shift;
    }
    out += line.dump();
    out += '\n';
  };
  for (std::size_t copy = 0; copy < copies; ++copy) {
    for (const Json& line : good.lines) {
      append(line, copy * good.span);
    }
  }
  for (const Json& line : damaged.lines) {
    append(line, copies * good.span);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_pages FIXTURES OUT\n");
    return 2;
  }
  try {
    const fs::path fixtures = argv[1];
    const fs::path out = argv[2];
    fs::create_directories(out);
    for (const auto& entry : fs::directory_iterator(fixtures)) {
      if (entry.path().extension() == ".jsonl") {
        const std::string name = entry.path().stem().string();
        writeFile(out / (name + ".html"),
                  markora_tool::capturePage(readFile(entry.path()), name + ".bin"));
      }
    }
    // Comes after the loop, so it replaces the page of a fixture named large.jsonl.
    writeFile(out / "large.html",
              markora_tool::capturePage(largeRegions(readFile(fixtures / "good.jsonl"),
                                                     readFile(fixtures / "damaged.jsonl")),
                                        "large.bin"));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_pages: %s\n", error.what());
    return 1;
  }
  return 0;
}
