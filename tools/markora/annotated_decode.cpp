/*
 * Turns the walk of a value into one annotated field per region. annotate records each region's
 * place and first bytes, and passes those that are whole to show, which decodes them through a
 * single stream shared by all fields. annotation_ is overwritten on each call to reuse its
 * storage, so whatever a region does not set has to be cleared.
 */
#include "annotated_decode.h"

#include "text_display.h"

#include <algorithm>
#include <string>

namespace markora_tool {

Annotator::Annotator() : stream_(catalog::streamOf()) {}

const Annotation& Annotator::annotate(const Walk& walk, const WireLayout& layout,
                                      const unsigned char* data, std::size_t size) {
  annotation_.fields.resize(walk.regions.size());
  annotation_.consumed = static_cast<std::size_t>(walk.consumed);
  annotation_.shortfall.reset();
  for (std::size_t i = 0; i < walk.regions.size(); ++i) {
    const Region& region = walk.regions[i];
    const WireItem& item = layout[region.item];
    WireField& field = annotation_.fields[i];
    // A value of the shape of the one before has the same names: compared, not copied.
    if (field.name != item.path) {
      field.name = item.path;
    }
    field.offset = static_cast<std::size_t>(region.offset);
    // Unsigned, so the region's offset must not lie past size.
    const std::size_t left = size - field.offset;
    const bool whole = region.status == RegionStatus::ok ||
                       region.status == RegionStatus::not_canonical;
    field.size = whole ? static_cast<std::size_t>(region.length) : left;
    const unsigned char* first = data + field.offset;
    field.bytes.assign(first, first + std::min(field.size, kFieldBytesKept));
    field.length.reset();
    if (region.prefix_whole) {
      field.length = region.says;
    }
    field.value.clear();
    if (whole) {
      show(field.value, item, first, field.size);
    } else if (region.status == RegionStatus::truncated) {
      std::optional<LengthPrefix> prefix;
      if (region.prefix_whole) {
        // The prefix itself takes 4 of the bytes left: with 10 left and a prefix that says 20,
        // left_after is 6.
        prefix = LengthPrefix{region.says, left - 4};
      }
      annotation_.shortfall =
          Shortfall{item.path, field.offset, region.needs, left, prefix, walk.at_least};
    }
  }
  return annotation_;
}

void Annotator::show(std::string& shown, const WireItem& item, const unsigned char* bytes,
                     std::size_t size) {
  if (item.kind == catalog::WireKind::optional) {
    // The library takes any byte but 00 for present, and writes 01.
    shown += bytes[0] > 1 ? "present, not canonical" : bytes[0] != 0 ? "present" : "absent";
    return;
  }
  // The stream still belongs to the field before; emptied, it gives the marshaller this field's
  // bytes alone.
  stream_->Clear();
  std::copy(bytes, bytes + size, stream_->Append(size));
  switch (item.kind) {
    case catalog::WireKind::integer:
      values_.append(shown, tx::IntMarshaller::Decode(stream_, context_.handler));
      break;
    case catalog::WireKind::real:
      values_.append(shown, tx::DoubleMarshaller::Decode(stream_, context_.handler));
      break;
    case catalog::WireKind::string:
      appendQuoted(shown, tx::StringMarshaller::Decode(stream_, context_.handler));
      break;
    default:
      // Every kind not listed above ends here, so its item must carry a show_enumeration.
      item.show_enumeration(shown, stream_, context_, values_);
      break;
  }
}

}  // namespace markora_tool
