// The report of markora diff, as text or JSON Lines: runs of values lined up, and damage.
#ifndef MARKORA_TOOL_DIFF_REPORT_H
#define MARKORA_TOOL_DIFF_REPORT_H

#include "capture_reader.h"
#include "capture_type.h"
#include "value_alignment.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace markora_tool {

// A damaged range of one capture, and where it falls: before its value of index before.
struct DiffDamage {
  std::size_t before = 0;
  std::uint64_t offset = 0;  // of the range; its size is damage's
  Damage damage;
  bool takes_back = false;
  std::string told;  // decode's words for it
};

// What diff tells, in order. Views only render: which values differ and where the damage
// falls come from the comparison.
class DiffReport {
 public:
  virtual ~DiffReport() = default;
  // More edits than max_edits: the values are compared by position.
  virtual void byPosition(std::size_t max_edits) = 0;
  // A run, its values' offsets by index in each capture; then a value() for each of its values
  // (a removed one without b, an added one without a), then endRun().
  virtual void beginRun(const AlignedRun& run, const std::vector<std::uint64_t>& offsets_a,
                        const std::vector<std::uint64_t>& offsets_b) = 0;
  virtual void value(const CaptureItem* a, const CaptureItem* b) = 0;
  virtual void endRun() = 0;
  // A damaged range of A (in_a) or B.
  virtual void damage(bool in_a, const DiffDamage& damage) = 0;
};

std::unique_ptr<DiffReport> textDiffReport(std::ostream& out, const CaptureType& type,
                                           const std::string& name_a, const std::string& name_b);
std::unique_ptr<DiffReport> jsonDiffReport(std::ostream& out, const CaptureType& type,
                                           const std::string& name_a, const std::string& name_b);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_DIFF_REPORT_H
