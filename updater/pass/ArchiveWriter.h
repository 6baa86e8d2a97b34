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

#include "platform/JobThread.h"
#include "platform/Stream.h"

class ArchiveWriter {
 public:
  // lower: the writer whose data this archive's records point at, or null.
  // startSize: where appending begins; the file's size when negative.
  // behind: the thread that writers of one pass share for writes that go on
  // beside it (see WriteOutBehind), or null.
  ArchiveWriter(TStream& file, std::string path, uint8_t* buffer,
                size_t capacity, ArchiveWriter* lower, int64_t startSize = -1,
                TJobThread* behind = nullptr);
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
  // Throws the EWriteError of a write that went on beside the caller.
  void Sync();
  // Drops the buffer and cuts the file back to its size at the start,
  // durably; touches no file that nothing was written to.
  void Rollback();
  // True while the file may hold bytes beyond its start size.
  bool Touched() const { return Touched_; }

 protected:
  void DrainLower();
  void WriteOut(const uint8_t* data, size_t n);
  // The same on the shared thread, when there is one and the file can take
  // it (TStream::CanWriteBehind): returns at once, and data must stay as it
  // is until AwaitWrites. Without them, WriteOut.
  void WriteOutBehind(const uint8_t* data, size_t n);
  // Waits for the write under way on the shared thread, this writer's or
  // another's; throws its EWriteError. Every call a writer makes on its
  // file comes after it: the files see the writes and flushes of a pass in
  // the same order, one at a time, as without the thread.
  void AwaitWrites();
  bool CanWriteBehind() const { return Behind_ && File_.CanWriteBehind(); }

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

 private:
  // One write, at At: what the thread beside runs.
  struct WriteJob : TJob {
    void Run() override;
    TStream* File = nullptr;
    int64_t At = 0;
    const uint8_t* Data = nullptr;
    size_t Length = 0;
  };
  void Write(const uint8_t* data, size_t n);

  TJobThread* Behind_;
  WriteJob Job_;
};
