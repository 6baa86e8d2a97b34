#include "updater/pass/ArchiveWriter.h"

#include "platform/Exceptions.h"

ArchiveWriter::ArchiveWriter(TStream& file, std::string path, uint8_t* buffer,
                             size_t capacity, ArchiveWriter* lower,
                             int64_t startSize, TJobThread* behind)
    : File_(file),
      Path_(std::move(path)),
      Buffer_(buffer),
      Capacity_(capacity),
      Lower_(lower),
      StartSize_(startSize >= 0 ? startSize : file.Size()),
      Size_(StartSize_),
      Written_(StartSize_),
      Behind_(behind) {}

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

void ArchiveWriter::WriteJob::Run() {
  File->SetPosition(At);
  File->WriteBuffer(Data, Length);
  // The device takes the bytes while the pass goes on: the flush that
  // must come before any record points at them then waits less.
  File->StartWriteBack(At, int64_t(Length));
}

void ArchiveWriter::WriteOut(const uint8_t* data, size_t n) {
  AwaitWrites();
  Write(data, n);
  Job_.Run();
}

void ArchiveWriter::WriteOutBehind(const uint8_t* data, size_t n) {
  if (!CanWriteBehind()) return WriteOut(data, n);
  AwaitWrites();  // which may be this writer's own job
  Write(data, n);
  Behind_->Post(Job_);
}

// The job for the next n bytes; the sizes count them from here on.
void ArchiveWriter::Write(const uint8_t* data, size_t n) {
  Job_.File = &File_;
  Job_.At = Written_;
  Job_.Data = data;
  Job_.Length = n;
  Touched_ = true;
  Written_ += n;
  Dirty_ = true;
}

void ArchiveWriter::AwaitWrites() {
  if (Behind_) Behind_->Wait();
}

void ArchiveWriter::Sync() {
  AwaitWrites();
  if (!Dirty_) return;
  File_.Flush();
  Dirty_ = false;
}

void ArchiveWriter::Rollback() {
  // A write beside that failed is what stopped the pass: its error is told.
  try {
    AwaitWrites();
  } catch (const Exception&) {
  }
  Filled_ = 0;
  Size_ = StartSize_;
  Dirty_ = false;
  if (!Touched_) return;
  File_.Truncate(StartSize_);
  File_.Flush();
  Written_ = StartSize_;
  Touched_ = false;
}
