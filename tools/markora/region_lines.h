// The annotation as data (decode --annotate --json, and the page of a capture): one JSON object
// a line for each value and each damaged range, whose regions hold every byte walked exactly
// once, damage always as a real range of bytes. The format is described in docs/tool.md.
#ifndef MARKORA_TOOL_REGION_LINES_H
#define MARKORA_TOOL_REGION_LINES_H

#include "capture_view.h"
#include "wire_walk.h"

#include <markora_catalog/wire.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace markora_tool {

// A region's kind as the regions name it: "integer", "real", "string", "enumeration",
// "presence" (an optional's byte) or "bytes".
const char* regionKind(catalog::WireKind kind);
// ["text_box","min_x"] of "text_box.min_x"; the presence byte of font is ["font"].
std::string pathJson(std::string_view path);
// ["text_box","min_x"] of "text_box.min_x", each label as it stands ("font presence" too).
std::string labelsJson(std::string_view path);

class RegionLines : public CaptureView {
 public:
  // Bytes of one region of bytes that hold no value; a longer range is split, so that no line
  // grows with the capture.
  static constexpr std::size_t kPiece = 64 * 1024;

  // type names the type walked; capture_size is the input's size where it is known.
  RegionLines(std::ostream& out, std::string_view type,
              std::optional<std::uint64_t> capture_size);
  RegionLines(const RegionLines&) = delete;
  RegionLines& operator=(const RegionLines&) = delete;

  // The line of a whole value, held back with keep-going until the next item: past damage the
  // reader may find it damaged too, and it is dropped.
  void value(const CaptureItem& item, const CaptureReader& reader) override;
  // The lines of a damaged range: the regions of the damaged value that end within it, then
  // its bytes after them as unparsed, in lines of kPiece bytes at most.
  void damage(const CaptureItem& item, const CaptureReader& reader) override;
  void end(const CaptureReader& reader) override;
  void flush() override;

 private:
  void release();
  void damagedRange(const Damage& damage, const Walk& walk, const WireLayout& layout,
                    const unsigned char* bytes, std::uint64_t from, std::uint64_t size,
                    const std::string& passed);
  void unparsed(const unsigned char* bytes, std::size_t size, std::uint64_t offset,
                const std::string& message);
  void begin(std::uint64_t offset, std::uint64_t size);
  void region(std::uint64_t offset, const unsigned char* bytes, std::size_t length,
              const char* status, const WireItem* item, bool whole, const std::string& message);
  void appendValue(const WireItem& item, const unsigned char* bytes, std::size_t size);
  const std::string& pathOf(const WireLayout& layout, std::size_t item);
  void end();
  void write(const std::string& text);

  std::ostream& out_;
  std::string type_;
  std::optional<std::uint64_t> capture_size_;
  std::string line_;
  std::string held_;  // the value line held back
  std::size_t regions_ = 0;
  const WireLayout* paths_of_ = nullptr;
  std::vector<std::string> paths_;  // each item's path as a JSON array
  std::shared_ptr<tx::ByteStream> stream_;
  catalog::WireContext context_;
};

}  // namespace markora_tool

#endif  // MARKORA_TOOL_REGION_LINES_H
