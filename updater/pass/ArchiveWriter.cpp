/*
 * Bytes are reserved in a buffer and reach the file only on a drain, which first drains and
 * flushes the lower writer, and through it the whole chain below. Rollback cuts the file back to
 * its starting size.
 */
#include "updater/pass/ArchiveWriter.h"

#include "platform/Exceptions.h"

ArchiveWriter::ArchiveWriter(TStream& file, std::string path, uint8_t* buffer,
                             size_t capacity, ArchiveWriter* lower,
                             int64_t startSize)
    : File_(file),
      Path_(std::move(path)),
      Buffer_(buffer),
      Capacity_(capacity),
      Lower_(lower),
      StartSize_(startSize >= 0 ? startSize : file.Size()),
      Size_(StartSize_),
      Written_(StartSize_) {}

uint8_t* ArchiveWriter::Reserve(size_t n) {
  Size_ += n;
  // With a capacity of 100 and 90 filled, asking for 20 drains the 90 and hands out the buffer's
  // start, so an earlier pointer must not be used after another call.
  if (Filled_ + n > Capacity_) Drain();
  uint8_t* p = Buffer_ + Filled_;
  Filled_ += n;
  return p;
}

void ArchiveWriter::DrainLower() {
  if (!Lower_) return;
  Lower_->Drain();
  // Needed even when the lower buffer was empty, since bytes it drained earlier may not be flushed
  // yet.
  Lower_->Sync();
}

void ArchiveWriter::Drain() {
  if (Filled_ == 0) return;
  DrainLower();
  WriteOut(Buffer_, Filled_);
  Filled_ = 0;
}

void ArchiveWriter::WriteOut(const uint8_t* data, size_t n) {
  File_.SetPosition(Written_);
  // Set before the write, so that a write failing halfway is still cut back by Rollback.
  Touched_ = true;
  File_.WriteBuffer(data, n);
  // The device takes the bytes while the pass goes on: the flush that
  // must come before any record points at them then waits less.
  File_.StartWriteBack(Written_, int64_t(n));
  Written_ += n;
  Dirty_ = true;
}

void ArchiveWriter::Sync() {
  if (!Dirty_) return;
  File_.Flush();
  Dirty_ = false;
}

void ArchiveWriter::Rollback() {
  Filled_ = 0;
  Size_ = StartSize_;
  Dirty_ = false;
  if (!Touched_) return;
  File_.Truncate(StartSize_);
  File_.Flush();
  Written_ = StartSize_;
  // Cleared last: if the cut or the flush throws, a second Rollback tries again.
  Touched_ = false;
}
