#include "capture_diff.h"

#include "capture_type.h"
#include "diff_report.h"
#include "tool_errors.h"
#include "value_alignment.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace markora_tool {

namespace {

using Kind = AlignedRun::Kind;

// A value known by its bytes: FNV-1a over them, then their count. Two values with the same
// key are taken for equal; with 64 bits that errs once in 2^64 pairs.
std::uint64_t keyOf(const unsigned char* bytes, std::uint64_t size) {
  std::uint64_t key = 14695981039346656037u;
  for (std::uint64_t i = 0; i < size; ++i) {
    key = (key ^ bytes[i]) * 1099511628211u;
  }
  return (key ^ size) * 1099511628211u;
}

// What the first reading of a capture keeps: a key and an offset a value, and its damage.
struct CaptureIndex {
  std::vector<std::uint64_t> keys;
  std::vector<std::uint64_t> offsets;
  std::vector<DiffDamage> damage;  // in input order
};

CaptureIndex indexCapture(const CaptureType& type, ByteSource& input,
                          const ReadOptions& options) {
  CaptureIndex index;
  CaptureReader reader(type, input, options);
  while (const CaptureItem* item = reader.next()) {
    if (item->kind == CaptureItem::Kind::value) {
      index.keys.push_back(keyOf(item->bytes, item->size));
      index.offsets.push_back(item->offset);
      continue;
    }
    if (item->takes_back && !index.keys.empty()) {
      index.keys.pop_back();
      index.offsets.pop_back();
    }
    index.damage.push_back(
        {index.keys.size(), item->offset, item->damage, item->takes_back, item->told});
  }
  return index;
}

// The second reading of a capture: the values the first one kept, in order, each read again
// with its walk and decoded value.
class ValueCursor {
 public:
  ValueCursor(const CaptureType& type, const Capture& capture, const ReadOptions& options,
              const CaptureIndex& index)
      : capture_(capture),
        input_(capture.open()),
        reader_(type, *input_, options),
        index_(index) {}

  // The value of index i; i never less than the one asked for before.
  const CaptureItem& at(std::size_t i) {
    if (item_ != nullptr && at_ == i) {
      return *item_;
    }
    const std::uint64_t offset = index_.offsets[i];
    for (;;) {
      item_ = reader_.next();
      if (item_ == nullptr ||
          (item_->kind == CaptureItem::Kind::value && item_->offset > offset)) {
        throw IoError(capture_.name + " changed while diff read it");
      }
      if (item_->kind == CaptureItem::Kind::value && item_->offset == offset) {
        if (keyOf(item_->bytes, item_->size) != index_.keys[i]) {
          throw IoError(capture_.name + " changed while diff read it");
        }
        at_ = i;
        return *item_;
      }
    }
  }

 private:
  const Capture& capture_;
  std::unique_ptr<ByteSource> input_;
  CaptureReader reader_;
  const CaptureIndex& index_;
  const CaptureItem* item_ = nullptr;
  std::size_t at_ = 0;
};

// Value by value at the same positions, where the edit script would cost too much.
std::vector<AlignedRun> runsByPosition(const std::vector<std::uint64_t>& a,
                                       const std::vector<std::uint64_t>& b) {
  std::vector<AlignedRun> runs;
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const Kind kind = a[i] == b[i] ? Kind::equal : Kind::changed;
    if (!runs.empty() && runs.back().kind == kind) {
      ++runs.back().a_count;
      ++runs.back().b_count;
    } else {
      runs.push_back({kind, i, 1, i, 1});
    }
  }
  if (a.size() > common) {
    runs.push_back({Kind::removed, common, a.size() - common, common, 0});
  }
  if (b.size() > common) {
    runs.push_back({Kind::added, common, 0, common, b.size() - common});
  }
  return runs;
}

// The first count values of run.
AlignedRun headOf(const AlignedRun& run, std::size_t count) {
  AlignedRun head = run;
  head.a_count = run.a_count == 0 ? 0 : count;
  head.b_count = run.b_count == 0 ? 0 : count;
  return head;
}

AlignedRun tailOf(const AlignedRun& run, std::size_t count) {
  AlignedRun tail = run;
  if (run.a_count != 0) {
    tail.a_begin += count;
    tail.a_count -= count;
  }
  if (run.b_count != 0) {
    tail.b_begin += count;
    tail.b_count -= count;
  }
  return tail;
}

class Comparison {
 public:
  Comparison(const CaptureType& type, const Capture& a, const Capture& b,
             const ReadOptions& options, const CaptureIndex& index_a,
             const CaptureIndex& index_b, DiffReport& report, std::size_t context)
      : a_(type, a, options, index_a),
        b_(type, b, options, index_b),
        index_a_(index_a),
        index_b_(index_b),
        report_(report),
        context_(context) {}

  void tell(const std::vector<AlignedRun>& runs, DiffSummary& summary) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const bool after = r > 0 && runs[r - 1].kind != Kind::equal;
      const bool before = r + 1 < runs.size() && runs[r + 1].kind != Kind::equal;
      AlignedRun run = runs[r];
      for (;;) {
        // Damage at or before the run's start is told first, so any that cuts it lies inside
        // it and the cut is never 0.
        tellDamageBefore(run.a_begin, run.b_begin);
        const std::size_t cut =
            std::min(cutAt(index_a_.damage, damage_a_, run.a_begin, run.a_count),
                     cutAt(index_b_.damage, damage_b_, run.b_begin, run.b_count));
        if (cut >= std::max(run.a_count, run.b_count)) {
          tellRun(run, runs[r], after, before, summary);
          break;
        }
        tellRun(headOf(run, cut), runs[r], after, before, summary);
        run = tailOf(run, cut);
      }
    }
    tellDamageBefore(SIZE_MAX, SIZE_MAX);
  }

 private:
  // Where the next damage of a capture cuts its count values of a run from begin on; SIZE_MAX
  // where it falls past them.
  static std::size_t cutAt(const std::vector<DiffDamage>& damage, std::size_t next,
                           std::size_t begin, std::size_t count) {
    if (next < damage.size() && count != 0 && damage[next].before < begin + count) {
      return damage[next].before - begin;
    }
    return SIZE_MAX;
  }

  // The damage of each capture that falls before its value of index a or b, or at it.
  void tellDamageBefore(std::size_t a, std::size_t b) {
    for (; damage_a_ < index_a_.damage.size() && index_a_.damage[damage_a_].before <= a;
         ++damage_a_) {
      report_.damage(true, index_a_.damage[damage_a_]);
    }
    for (; damage_b_ < index_b_.damage.size() && index_b_.damage[damage_b_].before <= b;
         ++damage_b_) {
      report_.damage(false, index_b_.damage[damage_b_]);
    }
  }

  // piece is run, or a part of it cut by damage; after and before say whether a difference
  // comes before and after run, which the equal values of the context are printed next to.
  void tellRun(const AlignedRun& piece, const AlignedRun& run, bool after, bool before,
               DiffSummary& summary) {
    switch (piece.kind) {
      case Kind::equal:
        summary.same += piece.a_count;
        tellContext(piece, run, after, before);
        return;
      case Kind::removed:
        summary.removed += piece.a_count;
        break;
      case Kind::added:
        summary.added += piece.b_count;
        break;
      case Kind::changed:
        summary.changed += piece.a_count;
        break;
    }
    report_.beginRun(piece, index_a_.offsets, index_b_.offsets);
    for (std::size_t i = 0; i < std::max(piece.a_count, piece.b_count); ++i) {
      const CaptureItem* x = piece.a_count == 0 ? nullptr : &a_.at(piece.a_begin + i);
      const CaptureItem* y = piece.b_count == 0 ? nullptr : &b_.at(piece.b_begin + i);
      report_.value(x, y);
    }
    report_.endRun();
  }

  void tellContext(const AlignedRun& piece, const AlignedRun& run, bool after, bool before) {
    if (context_ == 0) {
      return;
    }
    // The equal values of run within context of the difference before it or after it, as
    // indices in run, where they fall in piece.
    const std::size_t first = piece.a_begin - run.a_begin;
    const std::size_t end = first + piece.a_count;
    std::size_t near_after = after ? std::min(end, context_) : first;
    std::size_t near_before =
        before ? std::max(first, run.a_count > context_ ? run.a_count - context_ : 0) : end;
    near_after = std::max(near_after, first);
    near_before = std::min(near_before, end);
    if (near_after >= near_before) {
      showSame(piece, 0, piece.a_count);  // the two reach each other: all of piece
      return;
    }
    showSame(piece, 0, near_after - first);
    showSame(piece, near_before - first, end - near_before);
  }

  // count equal values of piece, from its value from on.
  void showSame(const AlignedRun& piece, std::size_t from, std::size_t count) {
    if (count == 0) {
      return;
    }
    const AlignedRun shown = headOf(tailOf(piece, from), count);
    report_.beginRun(shown, index_a_.offsets, index_b_.offsets);
    for (std::size_t i = 0; i < shown.a_count; ++i) {
      report_.value(&a_.at(shown.a_begin + i), &b_.at(shown.b_begin + i));
    }
    report_.endRun();
  }

  ValueCursor a_;
  ValueCursor b_;
  const CaptureIndex& index_a_;
  const CaptureIndex& index_b_;
  DiffReport& report_;
  std::size_t context_;
  std::size_t damage_a_ = 0;
  std::size_t damage_b_ = 0;
};

}  // namespace

DiffSummary diffCaptures(const std::string& type, const Capture& a, const Capture& b,
                         std::ostream& out, const DiffOptions& options) {
  const CaptureType& compared = captureType(type);
  ReadOptions read;
  read.max_length = options.max_length;
  read.keep_going = true;
  CaptureIndex index_a;
  CaptureIndex index_b;
  {
    const std::unique_ptr<ByteSource> input = a.open();
    index_a = indexCapture(compared, *input, read);
  }
  {
    const std::unique_ptr<ByteSource> input = b.open();
    index_b = indexCapture(compared, *input, read);
  }
  DiffSummary summary;
  summary.damaged_a = index_a.damage.size();
  summary.damaged_b = index_b.damage.size();
  std::optional<std::vector<AlignedRun>> runs =
      alignValues(index_a.keys, index_b.keys, options.max_edits);
  const std::unique_ptr<DiffReport> report = options.json
                                                 ? jsonDiffReport(out, compared, a.name, b.name)
                                                 : textDiffReport(out, compared, a.name, b.name);
  if (!runs) {
    summary.by_position = true;
    report->byPosition(options.max_edits);
    runs = runsByPosition(index_a.keys, index_b.keys);
  }
  Comparison(compared, a, b, read, index_a, index_b, *report, options.context)
      .tell(*runs, summary);
  return summary;
}

std::string diffSummaryText(const DiffSummary& summary, const std::string& name_a,
                            const std::string& name_b) {
  std::string text;
  // The first count named says "values"; the rest leave it understood.
  const auto part = [&](std::uint64_t count, const char* what) {
    if (count == 0) {
      return;
    }
    const bool first = text.empty();
    text += (first ? "" : ", ") + std::to_string(count);
    if (first) {
      text += count == 1 ? " value" : " values";
    }
    text += what;
  };
  part(summary.removed, " removed");
  part(summary.added, " added");
  part(summary.changed, " changed");
  part(summary.same, " the same");
  if (text.empty()) {
    text = "no values";
  }
  const auto damage = [&](std::uint64_t count, const std::string& name) {
    if (count != 0) {
      text += "; " + std::to_string(count) +
              (count == 1 ? " damaged range in " : " damaged ranges in ") + name;
    }
  };
  damage(summary.damaged_a, name_a);
  damage(summary.damaged_b, name_b);
  if (summary.by_position) {
    text += "; compared by position";
  }
  return text;
}

}  // namespace markora_tool
