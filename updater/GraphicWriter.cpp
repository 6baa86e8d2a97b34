/*
 * Queues graphic copies as a pending run of adjacent source bytes and reads the run only when a
 * copy cannot extend it or the buffer drains. Pending bytes belong right after the Filled_ bytes,
 * so ReadRun comes before anything else is put there.
 */
#include "updater/GraphicWriter.h"

#include <cstring>

GraphicWriter::GraphicWriter(TStream& file, std::string path, TStream& source,
                             uint8_t* buffer, size_t capacity)
    : ArchiveWriter(file, std::move(path), buffer, capacity, nullptr),
      Source_(source) {}

void GraphicWriter::Copy(int64_t address, int64_t length) {
  if (length <= 0) return;
  Size_ += length;
  if (!Buffer_) return;
  const int64_t capacity = int64_t(Capacity_);
  if (RunLength_ > 0 && address == RunStart_ + RunLength_ &&
      int64_t(Filled_) + RunLength_ + length <= capacity) {
    RunLength_ += length;
    return;
  }
  // Reading the run now moves Filled_ past it and lets Held find graphics in it.
  ReadRun();
  if (int64_t(Filled_) + length <= capacity) {
    if (const uint8_t* held = Held(address, length)) {
      std::memcpy(Buffer_ + Filled_, held, size_t(length));
      Filled_ += size_t(length);
      return;
    }
  }
  if (int64_t(Filled_) + length > capacity) Drain();
  if (length <= capacity) {
    RunStart_ = address;
    RunLength_ = length;
    return;
  }
  // Larger than the whole buffer: piece by piece.
  SpanCount_ = 0;
  // Drain has emptied the buffer, so it serves as scratch space: with a capacity of 1000, 2500
  // bytes go out as 1000, 1000 and 500.
  while (length > 0) {
    size_t piece = size_t(length < capacity ? length : capacity);
    Source_.SetPosition(address);
    Source_.ReadBuffer(Buffer_, piece);
    WriteOut(Buffer_, piece);
    address += piece;
    length -= piece;
  }
}

void GraphicWriter::ReadRun() {
  if (RunLength_ == 0) return;
  Source_.SetPosition(RunStart_);
  Source_.ReadBuffer(Buffer_ + Filled_, size_t(RunLength_));
  // Once the table is full, further runs are still written but cannot be reused.
  if (SpanCount_ < kSpans)
    Spans_[SpanCount_++] = {RunStart_, Filled_, RunLength_};
  Filled_ += size_t(RunLength_);
  RunLength_ = 0;
}

const uint8_t* GraphicWriter::Held(int64_t address, int64_t length) const {
  for (size_t k = 0; k < SpanCount_; ++k) {
    const Span& s = Spans_[k];
    if (address >= s.Source && address + length <= s.Source + s.Length)
      return Buffer_ + s.Offset + size_t(address - s.Source);
  }
  return nullptr;
}

void GraphicWriter::Drain() {
  if (!Buffer_) return;
  ReadRun();
  SpanCount_ = 0;
  if (Filled_ == 0) return;
  WriteOut(Buffer_, Filled_);
  Filled_ = 0;
}
