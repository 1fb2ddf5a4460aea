// Steps are patches of the old state over the places a command changed:
// spans of buffer records (indexes x * MaxSide + y, within the extent) and
// spans of shown words (y * w + x). Undo writes a step's records back and
// takes, at the same places, the records it overwrote as the redo step; the
// places outside the spans are equal in the live state and the mirror, so
// nothing else is read. Only a step that changes the extent compares whole
// buffers again, since the two extents cover different records.
//
// The mirror keeps one bit a record saying whether it breaks the invariant.
// H, S, L are worked out once, when a command's records enter the mirror
// (off the path to the screen); packing the mirror's records into a step,
// which an undo does, only reads those bits.
#include "image/picture_history.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "colour/crew.h"
#include "image/record_rows.h"

namespace {

// Records closer than this are kept in one span: three bytes of an
// unchanged record cost less than a span's eight.
constexpr uint32_t kSpanGap = 3;
// Colours worked through RgbToHslRow at a time.
constexpr int32_t kChunk = 1024;

struct Span {
  uint32_t begin, count;
};

// A record whose H, S, L are not RgbToHsl of its bytes, in the compact form
// every real value fits.
struct HslNote {
  uint32_t index;
  uint16_t h;
  uint8_t s, l;
};

// Any other record that breaks the invariant, kept as it is.
struct WholeRecord {
  uint32_t index;
  PixelRec record;
};

struct WholeWord {
  uint32_t index;
  uint32_t word;
};

void ClearBits(uint64_t* bits, uint32_t begin, uint32_t count) {
  uint32_t i = begin;
  const uint32_t end = begin + count;
  for (; i < end && (i & 63); ++i) bits[i >> 6] &= ~(uint64_t(1) << (i & 63));
  for (; i + 64 <= end; i += 64) bits[i >> 6] = 0;
  for (; i < end; ++i) bits[i >> 6] &= ~(uint64_t(1) << (i & 63));
}

// Sets the bit of each record of records[begin .. begin + count) whose
// colour word or H, S, L do not follow from its bytes, and clears the others.
void OddBits(uint64_t* bits, const PixelRec* records, uint32_t begin, uint32_t count) {
  uint32_t colours[kChunk];
  int32_t h[kChunk], s[kChunk], l[kChunk];
  for (uint32_t at = 0; at < count; at += kChunk) {
    const int32_t n = int32_t(std::min<uint32_t>(kChunk, count - at));
    const PixelRec* p = records + begin + at;
    for (int32_t i = 0; i < n; ++i) colours[i] = ColourWord(p[i].r, p[i].g, p[i].b);
    RgbToHslRow(colours, n, h, s, l);
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t index = begin + at + uint32_t(i);
      const bool odd = p[i].h != h[i] || p[i].s != s[i] || p[i].l != l[i] || p[i].colour != colours[i];
      if (odd)
        bits[index >> 6] |= uint64_t(1) << (index & 63);
      else
        bits[index >> 6] &= ~(uint64_t(1) << (index & 63));
    }
  }
}

bool SameRecord(const PixelRec& a, const PixelRec& b) {
  return a.colour == b.colour && a.r == b.r && a.g == b.g && a.b == b.b && a.h == b.h && a.s == b.s &&
         a.l == b.l;
}

void AddIndex(std::vector<Span>& spans, uint32_t index) {
  if (!spans.empty()) {
    Span& last = spans.back();
    const uint32_t end = last.begin + last.count;
    if (index >= end && index - end < kSpanGap) {
      last.count = index + 1 - last.begin;
      return;
    }
  }
  spans.push_back({index, 1});
}

// Spans found over consecutive parts of the indexes, in order, joined as
// AddIndex would have joined them had it seen every index in turn: only a
// part's first span can meet the last one before it.
void JoinSpans(std::vector<Span>& spans, const std::vector<Span>& part) {
  for (size_t i = 0; i < part.size(); ++i) {
    const Span& next = part[i];
    if (i == 0 && !spans.empty()) {
      Span& last = spans.back();
      const uint32_t end = last.begin + last.count;
      if (next.begin >= end && next.begin - end < kSpanGap) {
        last.count = next.begin + next.count - last.begin;
        continue;
      }
    }
    spans.push_back(next);
  }
}

// The compares and copies of one buffer or of the shown words are cut into
// this many parts; the copies' parts hold a whole number of 64-record words
// of odd bits, so no two threads write one.
constexpr int32_t kParts = 8;
constexpr uint32_t kCopyPart = uint32_t(BufferSize / kParts + 64) & ~63u;

template <typename T>
size_t VectorBytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

struct RecordPatch {
  std::vector<Span> spans;
  std::vector<uint8_t> rgb;  // three bytes a record of the spans, in their order
  std::vector<HslNote> notes;
  std::vector<WholeRecord> wholes;

  bool Empty() const { return spans.empty(); }
  size_t Bytes() const { return VectorBytes(spans) + VectorBytes(rgb) + VectorBytes(notes) + VectorBytes(wholes); }

  void Shrink() {
    spans.shrink_to_fit();
    rgb.shrink_to_fit();
    notes.shrink_to_fit();
    wholes.shrink_to_fit();
  }

  // Keeps the records of `from` at the spans already listed; odd has a bit
  // set for each record that breaks the invariant (see OddBits).
  void Take(const PixelRec* from, const uint64_t* odd) {
    size_t total = 0;
    for (const Span& span : spans) total += span.count;
    rgb.resize(total * 3);
    notes.clear();
    wholes.clear();
    uint8_t* out = rgb.data();
    for (const Span& span : spans) {
      const PixelRec* records = from + span.begin;
      for (uint32_t i = 0; i < span.count; ++i) {
        const PixelRec& p = records[i];
        *out++ = p.r;
        *out++ = p.g;
        *out++ = p.b;
      }
      for (uint32_t i = span.begin; i < span.begin + span.count; ++i) {
        if (!((odd[i >> 6] >> (i & 63)) & 1)) continue;
        const PixelRec& p = from[i];
        if (p.colour == ColourWord(p.r, p.g, p.b) && uint32_t(p.h) <= 0xFFFF && uint32_t(p.s) <= 0xFF &&
            uint32_t(p.l) <= 0xFF)
          notes.push_back({i, uint16_t(p.h), uint8_t(p.s), uint8_t(p.l)});
        else
          wholes.push_back({i, p});
      }
    }
    Shrink();
  }

  // The records it writes back keep the invariant, but for its notes and
  // wholes: their bits in odd.
  void MarkOdd(uint64_t* odd) const {
    for (const Span& span : spans) ClearBits(odd, span.begin, span.count);
    for (const HslNote& note : notes) odd[note.index >> 6] |= uint64_t(1) << (note.index & 63);
    for (const WholeRecord& whole : wholes) odd[whole.index >> 6] |= uint64_t(1) << (whole.index & 63);
  }

  // Writes the kept records back into `to`, their spare bytes left alone.
  void Put(PixelRec* to) const {
    const uint8_t* in = rgb.data();
    uint32_t colours[kChunk];
    int32_t h[kChunk], s[kChunk], l[kChunk];
    for (const Span& span : spans) {
      for (uint32_t at = 0; at < span.count; at += kChunk) {
        const int32_t n = int32_t(std::min<uint32_t>(kChunk, span.count - at));
        for (int32_t i = 0; i < n; ++i, in += 3) colours[i] = ColourWord(in[0], in[1], in[2]);
        RgbToHslRow(colours, n, h, s, l);
        PixelRec* records = to + span.begin + at;
        for (int32_t i = 0; i < n; ++i) StoreRecord(records[i], colours[i], h[i], s[i], l[i]);
      }
    }
    for (const HslNote& note : notes) {
      PixelRec& p = to[note.index];
      p.h = note.h;
      p.s = note.s;
      p.l = note.l;
    }
    for (const WholeRecord& whole : wholes) CopyPixel(to[whole.index], whole.record);
  }
};

struct ShownPatch {
  std::vector<Span> spans;  // y * w + x of the step's extent
  std::vector<uint8_t> rgb;
  std::vector<WholeWord> wholes;  // words without the opaque top byte

  size_t Bytes() const { return VectorBytes(spans) + VectorBytes(rgb) + VectorBytes(wholes); }

  void Take(const uint32_t* words) {
    size_t total = 0;
    for (const Span& span : spans) total += span.count;
    rgb.resize(total * 3);
    wholes.clear();
    uint8_t* out = rgb.data();
    for (const Span& span : spans)
      for (uint32_t i = span.begin; i < span.begin + span.count; ++i) {
        const uint32_t word = words[i];
        *out++ = uint8_t(word);
        *out++ = uint8_t(word >> 8);
        *out++ = uint8_t(word >> 16);
        if ((word >> 24) != 0xFF) wholes.push_back({i, word});
      }
    spans.shrink_to_fit();
    rgb.shrink_to_fit();
    wholes.shrink_to_fit();
  }

  // Into words of w a row, stride apart.
  void Put(uint32_t* words, int32_t w, int32_t stride) const {
    const auto at = [&](uint32_t i) -> uint32_t& {
      return stride == w ? words[i] : words[size_t(i / uint32_t(w)) * size_t(stride) + i % uint32_t(w)];
    };
    const uint8_t* in = rgb.data();
    for (const Span& span : spans)
      for (uint32_t i = span.begin; i < span.begin + span.count; ++i, in += 3)
        at(i) = 0xFF000000u | ColourWord(in[0], in[1], in[2]);
    for (const WholeWord& whole : wholes) at(whole.index) = whole.word;
  }
};

}  // namespace

struct PictureHistory::Step {
  PictureStepTarget target;  // the state the step brings back
  size_t sceneBytes = 0;     // the window's share for a scene this step alone brings back
  RecordPatch buffers[3];
  ShownPatch shown;
  size_t bytes = 0;

  void Count() {
    bytes = sizeof(Step) + sceneBytes + shown.Bytes();
    for (const RecordPatch& patch : buffers) bytes += patch.Bytes();
  }
};

namespace {

ImageBuffer& LiveBuffer(int k) { return k == 0 ? OrigImage : k == 1 ? MemImage : WorkImage; }

bool SameExtent(const PictureStepTarget& a, int32_t w, int32_t h) { return a.w == w && a.h == h; }

}  // namespace

PictureHistory::PictureHistory(size_t budgetBytes) : budget_(budgetBytes) {}
PictureHistory::~PictureHistory() = default;

void PictureHistory::Start(const PictureState& live) {
  for (int k = 0; k < 3; ++k) {
    if (!mirror_[k]) mirror_[k] = std::make_unique<PixelRec[]>(BufferSize);
    std::memcpy(mirror_[k].get(), LiveBuffer(k), sizeof(ImageBuffer));
    odd_[k].assign((BufferSize + 63) / 64, 0);
    OddBits(odd_[k].data(), mirror_[k].get(), 0, BufferSize);
  }
  mirrorTarget_ = {live.w, live.h, live.statistics, live.scene};
  mirrorSceneBytes_ = live.sceneBytes;
  mirrorShown_.assign(size_t(std::max(live.w, 0)) * size_t(std::max(live.h, 0)), 0);
  for (int32_t y = 0; live.shown && y < live.h; ++y)
    std::copy_n(live.shown + size_t(y) * size_t(live.shownStride), live.w, mirrorShown_.data() + size_t(y) * size_t(live.w));
  undo_.clear();
  redo_.clear();
  stepBytes_ = 0;
  started_ = true;
}

bool PictureHistory::Record(const PictureState& live) {
  if (!started_) {
    Start(live);
    return false;
  }
  auto step = std::make_unique<Step>();
  Diff(*step, live);
  const bool changed = !step->buffers[0].Empty() || !step->buffers[1].Empty() || !step->buffers[2].Empty() ||
                       !step->shown.spans.empty() || step->target.w != live.w || step->target.h != live.h ||
                       step->target.statistics != live.statistics || step->target.scene != live.scene;
  if (!changed) return false;
  for (const auto& r : redo_) stepBytes_ -= r->bytes;
  redo_.clear();
  Push(undo_, std::move(step));
  return true;
}

void PictureHistory::Diff(Step& step, const PictureState& live) {
  const PictureStepTarget old = mirrorTarget_;
  step.target = old;
  step.sceneBytes = old.scene == live.scene ? 0 : mirrorSceneBytes_;
  const bool sameExtent = SameExtent(old, live.w, live.h);
  // The places that changed, part by part: the columns of each buffer over
  // the old extent, and the rows of the shown words when the extent stays.
  // On one thread there is one part, the plain scan.
  const int32_t parts = CrewSize() > 1 ? kParts : 1;
  std::vector<Span> found[4][kParts];
  // The records of a step are the same whichever thread compares or copies them.
  ShareOut(4 * parts, CrewSize(), [&](int32_t item) {
    const int k = item / parts, part = item % parts;
    std::vector<Span>& spans = found[k][part];
    if (k == 3) {
      if (!sameExtent || !live.shown) return;
      const int32_t y0 = live.h * part / parts, y1 = live.h * (part + 1) / parts;
      for (int32_t y = y0; y < y1; ++y) {
        const uint32_t* row = live.shown + size_t(y) * size_t(live.shownStride);
        const uint32_t base = uint32_t(y) * uint32_t(live.w);
        if (std::memcmp(row, mirrorShown_.data() + base, sizeof(uint32_t) * size_t(live.w)) == 0) continue;
        for (int32_t x = 0; x < live.w; ++x)
          if (row[x] != mirrorShown_[base + uint32_t(x)]) AddIndex(spans, base + uint32_t(x));
      }
      return;
    }
    const PixelRec* now = LiveBuffer(k);
    const PixelRec* kept = mirror_[k].get();
    const int32_t x0 = old.w * part / parts, x1 = old.w * (part + 1) / parts;
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t column = uint32_t(x) * uint32_t(MaxSide);
      if (std::memcmp(kept + column, now + column, sizeof(PixelRec) * size_t(old.h)) == 0) continue;
      for (int32_t y = 0; y < old.h; ++y)
        if (!SameRecord(kept[column + uint32_t(y)], now[column + uint32_t(y)])) AddIndex(spans, column + uint32_t(y));
    }
  });
  for (int k = 0; k < 4; ++k) {
    std::vector<Span>& spans = k == 3 ? step.shown.spans : step.buffers[k].spans;
    for (int32_t part = 0; part < parts; ++part) JoinSpans(spans, found[k][part]);
  }
  ShownPatch& shown = step.shown;
  if (!sameExtent && !mirrorShown_.empty()) shown.spans.push_back({0, uint32_t(mirrorShown_.size())});
  // Nothing changed (a command that left the picture alone): waking the
  // crew would cost more than the little that is left.
  bool changed = !shown.spans.empty();
  for (const RecordPatch& patch : step.buffers) changed = changed || !patch.Empty();
  const int32_t copiers = changed ? CrewSize() : 1;
  // The old values into the step, each buffer and the shown words apart.
  ShareOut(4, copiers, [&](int32_t k) {
    if (k == 3) {
      if (sameExtent || !mirrorShown_.empty()) shown.Take(mirrorShown_.data());
      return;
    }
    step.buffers[k].Take(mirror_[k].get(), odd_[k].data());
  });
  // Then the mirror takes the live records, with their odd bits.
  ShareOut(3 * kParts, copiers, [&](int32_t item) {
    const int k = item / kParts;
    const uint32_t lo = uint32_t(item % kParts) * kCopyPart, hi = lo + kCopyPart;
    const PixelRec* now = LiveBuffer(k);
    PixelRec* kept = mirror_[k].get();
    uint64_t* odd = odd_[k].data();
    for (const Span& span : step.buffers[k].spans) {
      const uint32_t b = std::max(span.begin, lo), e = std::min(span.begin + span.count, hi);
      if (b >= e) continue;
      std::memcpy(kept + b, now + b, sizeof(PixelRec) * (e - b));
      OddBits(odd, kept, b, e - b);
    }
  });
  // A new extent: the records it adds become the mirror's too.
  if (!sameExtent)
    for (int k = 0; k < 3; ++k) {
      const PixelRec* now = LiveBuffer(k);
      PixelRec* kept = mirror_[k].get();
      for (int32_t x = 0; x < live.w; ++x) {
        std::memcpy(kept + x * MaxSide, now + x * MaxSide, sizeof(PixelRec) * size_t(live.h));
        OddBits(odd_[k].data(), kept, uint32_t(x * MaxSide), uint32_t(live.h));
      }
    }
  CopyShown(live);
  mirrorTarget_ = {live.w, live.h, live.statistics, live.scene};
  mirrorSceneBytes_ = live.sceneBytes;
  step.Count();
}

void PictureHistory::CopyShown(const PictureState& live) {
  mirrorShown_.resize(size_t(std::max(live.w, 0)) * size_t(std::max(live.h, 0)));
  for (int32_t y = 0; live.shown && y < live.h; ++y)
    std::copy_n(live.shown + size_t(y) * size_t(live.shownStride), live.w,
                mirrorShown_.data() + size_t(y) * size_t(live.w));
}

PictureStepTarget PictureHistory::UndoTarget() const { return undo_.empty() ? mirrorTarget_ : undo_.back()->target; }
PictureStepTarget PictureHistory::RedoTarget() const { return redo_.empty() ? mirrorTarget_ : redo_.back()->target; }

bool PictureHistory::Undo(const PictureState& live, const std::function<void()>& shownReady) {
  return Travel(undo_, redo_, live, shownReady);
}
bool PictureHistory::Redo(const PictureState& live, const std::function<void()>& shownReady) {
  return Travel(redo_, undo_, live, shownReady);
}

bool PictureHistory::Travel(std::deque<std::unique_ptr<Step>>& from, std::deque<std::unique_ptr<Step>>& to,
                            const PictureState& live, const std::function<void()>& shownReady) {
  if (from.empty()) return false;
  Step& step = *from.back();
  if (live.w != step.target.w || live.h != step.target.h || (!live.shown && live.w > 0 && live.h > 0)) return false;
  auto reverse = std::make_unique<Step>();
  const bool sameExtent = SameExtent(mirrorTarget_, live.w, live.h);
  // The shown words first, so that the picture is on screen while the
  // records are written back. The live state is the mirror's, unless the
  // window has just put another scene's picture in place.
  if (sameExtent && step.target.scene != mirrorTarget_.scene)
    for (int32_t y = 0; y < live.h; ++y)
      std::copy_n(mirrorShown_.data() + size_t(y) * size_t(live.w), live.w,
                  live.shown + size_t(y) * size_t(live.shownStride));
  step.shown.Put(live.shown, live.w, live.shownStride);
  if (shownReady) shownReady();
  for (int k = 0; k < 3; ++k) step.buffers[k].Put(LiveBuffer(k));
  if (sameExtent) {
    // The same places, as they were, make the step back, in the step's own
    // storage; the mirror takes the state brought back.
    reverse->target = mirrorTarget_;
    reverse->sceneBytes = mirrorTarget_.scene == step.target.scene ? 0 : mirrorSceneBytes_;
    for (int k = 0; k < 3; ++k) {
      RecordPatch& patch = reverse->buffers[k];
      RecordPatch& back = step.buffers[k];
      patch.spans = std::move(back.spans);
      patch.rgb = std::move(back.rgb);
      patch.Take(mirror_[k].get(), odd_[k].data());
      for (const Span& span : patch.spans)
        std::memcpy(mirror_[k].get() + span.begin, LiveBuffer(k) + span.begin, sizeof(PixelRec) * span.count);
      back.spans = patch.spans;  // for MarkOdd, which reads no colours
      back.MarkOdd(odd_[k].data());
    }
    ShownPatch& shown = reverse->shown;
    shown.spans = std::move(step.shown.spans);
    shown.rgb = std::move(step.shown.rgb);
    shown.Take(mirrorShown_.data());
    CopyShown(live);
    mirrorTarget_ = step.target;
    mirrorSceneBytes_ = step.sceneBytes ? step.sceneBytes : mirrorSceneBytes_;
    reverse->Count();
  } else {
    PictureState back = live;
    back.statistics = step.target.statistics;
    back.scene = step.target.scene;
    back.sceneBytes = step.sceneBytes ? step.sceneBytes : mirrorSceneBytes_;
    Diff(*reverse, back);
  }
  stepBytes_ -= step.bytes;
  from.pop_back();
  Push(to, std::move(reverse));
  return true;
}

void PictureHistory::Push(std::deque<std::unique_ptr<Step>>& steps, std::unique_ptr<Step> step) {
  stepBytes_ += step->bytes;
  steps.push_back(std::move(step));
  Bound();
}

void PictureHistory::Bound() {
  // The oldest undo steps go first, then the furthest redo steps; the
  // newest step of all stays whatever its size.
  while (stepBytes_ > budget_ && undo_.size() + redo_.size() > 1) {
    auto& steps = undo_.size() > (redo_.empty() ? 1u : 0u) ? undo_ : redo_;
    stepBytes_ -= steps.front()->bytes;
    steps.pop_front();
  }
}

std::vector<uint64_t> PictureHistory::Scenes() const {
  std::vector<uint64_t> scenes{mirrorTarget_.scene};
  for (const auto& step : undo_) scenes.push_back(step->target.scene);
  for (const auto& step : redo_) scenes.push_back(step->target.scene);
  std::sort(scenes.begin(), scenes.end());
  scenes.erase(std::unique(scenes.begin(), scenes.end()), scenes.end());
  return scenes;
}
