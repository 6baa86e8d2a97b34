// A regular file opened by path, unshared (or, in fmOpenReadShared, beside
// other readers and writers), in read or read-write mode.
// Creates a file only in fmOpenOrCreate mode, which the tool uses for its
// own files outside the client folder. The program may delete a file it
// holds in read mode (see TFileSystem::RemoveFile). Not copyable; the
// destructor closes it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Stream.h"

class TFileStream : public TStream {
 public:
  // Throws EFOpenError("Cannot open file <path>"), without waiting, when the
  // file is missing, is no regular file (a folder, a FIFO, a device), cannot
  // be opened in this mode (a file without write permission is never opened
  // for writing, even where the system would let a privileged user
  // through), is held by another opener or has been deleted; its detail
  // says which.
  TFileStream(const std::string& path, TFileMode mode);
  ~TFileStream() override;

  int64_t Size() override;

 protected:
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;

 public:
  void Flush() override;
  void StartWriteBack(int64_t offset, int64_t length) override;
  void Truncate(int64_t size) override;
  std::unique_ptr<TFileMapping> Map() override;
  bool CanWriteBehind() const override { return kCanWriteBehind; }
  // A constant, so that a build whose files never take writes from a
  // second thread keeps no buffer for them. A Windows handle could, but
  // under Wine that bought nothing beyond the spread of a durable merge's
  // runs (its flushes, which wait for the device, are most of it) for 1.7
  // MiB more private memory: the second buffer and the thread.
#ifdef _WIN32
  static constexpr bool kCanWriteBehind = false;
#else
  static constexpr bool kCanWriteBehind = true;
#endif

  std::string Path() const override { return FileName_; }
  std::string Identity() override;

  // For tests that provoke the system's errors: puts handle (a descriptor or
  // a HANDLE, by backend) in the place of the stream's own and returns the
  // one it held, which the test puts back before the stream closes.
  intptr_t SwapHandle(intptr_t handle) {
    const intptr_t held = Handle_;
    Handle_ = handle;
    return held;
  }

 private:
  std::string FileName_;
  intptr_t Handle_;  // file descriptor or HANDLE, by backend
};
