// Appends to one client archive through a buffer, keeping the archive's
// logical size (its size on disk plus what waits in the buffer).
//
// The archives point into one another: the graphic index into the graphic
// data, the animation data into the graphic index, the animation index into
// the animation data. Before a writer puts its buffer on disk, the writer it
// points into puts its own there and flushes it, so that at every moment, even
// after a kill or a power cut, each record on disk points only at data that
// is wholly on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Stream.h"

class ArchiveWriter {
 public:
  // lower: the writer whose data this archive's records point at, or null.
  // startSize: where appending begins; the file's size when negative.
  ArchiveWriter(TStream& file, std::string path, uint8_t* buffer,
                size_t capacity, ArchiveWriter* lower, int64_t startSize = -1);
  virtual ~ArchiveWriter() = default;

  // Logical size: where the next appended byte lands.
  int64_t Size() const { return Size_; }
  int64_t StartSize() const { return StartSize_; }
  const std::string& Path() const { return Path_; }

  // Room for n more bytes at the end (n <= capacity); the caller fills it.
  uint8_t* Reserve(size_t n);
  // Writes the buffer to the file, after the lower writers' data.
  virtual void Drain();
  // Makes what was written durable, if anything was since the last time.
  void Sync();
  // Drops the buffer and cuts the file back to its size at the start,
  // durably; touches no file that nothing was written to.
  void Rollback();
  // True while the file may hold bytes beyond its start size.
  bool Touched() const { return Touched_; }

 protected:
  void DrainLower();
  void WriteOut(const uint8_t* data, size_t n);

  TStream& File_;
  std::string Path_;
  uint8_t* Buffer_;
  size_t Capacity_;
  size_t Filled_ = 0;
  ArchiveWriter* Lower_;
  int64_t StartSize_;
  int64_t Size_;
  int64_t Written_;  // bytes on disk (start size + drained)
  bool Dirty_ = false;
  bool Touched_ = false;  // a write was attempted since the start or a cut
};
