/*
 * Measures how many of the bytes a pass would append are already in the archive from a given
 * start, without writing to it. Reserved bytes are compared late, on the next Reserve, Copy or
 * Matched, because the caller fills them only after Reserve returns. Size_ keeps counting past a
 * difference, so addresses come out as in a real append.
 */
#include "updater/pass/ComparingArchive.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kChunk = 64 * 1024;
}

ComparingArchive::ComparingArchive(TStream& file, std::string path,
                                   int64_t startSize, int64_t limit,
                                   TStream* graphicSource)
    : File_(file),
      Path_(std::move(path)),
      StartSize_(startSize),
      Limit_(limit),
      Size_(startSize),
      GraphicSource_(graphicSource) {}

uint8_t* ComparingArchive::Reserve(size_t n) {
  ComparePending();
  Size_ += int64_t(n);
  Pending_ = n;
  return Scratch_;
}

void ComparingArchive::Copy(int64_t address, int64_t length) {
  ComparePending();
  if (length <= 0) return;
  int64_t at = Size_;
  Size_ += length;
  // Past the first difference or the archive's end nothing more is read:
  // the rest is only counted.
  for (int64_t done = 0; done < length && !Done() && GraphicSource_;) {
    const size_t n = size_t(std::min<int64_t>(length - done, kChunk));
    Expected_.resize(kChunk);
    GraphicSource_->SetPosition(address + done);
    GraphicSource_->ReadBuffer(Expected_.data(), n);
    CompareWith(Expected_.data(), n, at);
    at += int64_t(n);
    done += int64_t(n);
  }
}

int64_t ComparingArchive::Matched() {
  ComparePending();
  return Matched_;
}

void ComparingArchive::ComparePending() {
  if (Pending_ == 0) return;
  const size_t n = Pending_;
  Pending_ = 0;
  // Size_ already includes these bytes: from 1000, reserving 12 makes it 1012, and the comparison
  // starts at 1000.
  CompareWith(Scratch_, n, Size_ - int64_t(n));
}

// Through a read-ahead window: the walk compares record after record.
const uint8_t* ComparingArchive::Held(int64_t at, size_t n) {
  // A range that only partly fits reloads the window from its own start. The range may be no
  // longer than kChunk, or the returned pointer would not cover it.
  if (at < WindowStart_ || at + int64_t(n) > WindowStart_ + WindowLength_) {
    Found_.resize(kChunk);
    WindowStart_ = at;
    WindowLength_ = std::min<int64_t>(kChunk, Limit_ - at);
    File_.SetPosition(at);
    File_.ReadBuffer(Found_.data(), size_t(WindowLength_));
  }
  return Found_.data() + (at - WindowStart_);
}

void ComparingArchive::CompareWith(const uint8_t* expected, size_t n,
                                   int64_t at) {
  if (Done()) return;
  // What the archive holds of these bytes, up to its end.
  const size_t held = size_t(std::min<int64_t>(int64_t(n), Limit_ - at));
  const uint8_t* found = Held(at, held);
  const auto differ = std::mismatch(expected, expected + held, found).first;
  Matched_ += differ - expected;
  // Running out of archive is not a difference: with the limit at 1000, 16 bytes at 990 compare
  // only 10, and if those agree Matched_ grows by 10 and Differs_ stays unset.
  if (differ != expected + held) Differs_ = true;
}
