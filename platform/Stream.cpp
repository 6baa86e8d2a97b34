/*
 * Turns backend reads and writes, which may stop short, into calls that finish or throw.
 * ReadBuffer and WriteBuffer clear the stored system code first, so that a code found after a
 * failure belongs to this call. ReadThrough and WriteThrough impose the wrapper's position on the
 * inner stream and take over its code when the count is short.
 */
#include "platform/Stream.h"

#include <algorithm>

#include "platform/Exceptions.h"

void TStream::ReadBuffer(void* buffer, size_t count) {
  const int64_t start = Position_;
  char* p = static_cast<char*>(buffer);
  size_t left = count;
  ReadError_ = 0;
  while (left > 0) {
    size_t got = Read(p, left);
    // A short read is continued; only zero ends the loop, and without a code it means the file
    // ended.
    if (got == 0) {
      ErrorDetail detail(Path(), start, int64_t(count));
      if (ReadError_ != 0) {
        detail.Fault = FileFaultOf(ReadError_);
        detail.SystemCode = ReadError_;
      }
      throw EReadError(detail);
    }
    p += got;
    left -= got;
  }
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  if (count == 0) return;
  const int64_t start = Position_;
  WriteError_ = 0;
  // Unlike a read, a short write is not continued.
  if (Write(buffer, count) != count) {
    ErrorDetail detail(Path(), start, int64_t(count));
    if (WriteError_ != 0) {
      detail.Fault = FileFaultOf(WriteError_);
      detail.SystemCode = WriteError_;
    }
    throw EWriteError(detail);
  }
}

size_t TStream::ReadThrough(TStream& inner, void* buffer, size_t count) {
  inner.SetPosition(Position_);
  const size_t n = inner.Read(buffer, count);
  Position_ += int64_t(n);
  if (n < count) ReadError_ = inner.ReadError_;
  return n;
}

size_t TStream::WriteThrough(TStream& inner, const void* buffer, size_t count) {
  inner.SetPosition(Position_);
  const size_t n = inner.Write(buffer, count);
  Position_ += int64_t(n);
  if (n < count) WriteError_ = inner.WriteError_;
  return n;
}

void ReadInPieces(
    TStream& stream, int64_t from, int64_t to, uint8_t* buffer, size_t size,
    const std::function<void(const uint8_t* piece, size_t n)>& take) {
  stream.SetPosition(from);
  for (int64_t at = from; at < to;) {
    // From 0 to 10 with size 4, the pieces are 4, 4 and 2 bytes. Size must be above 0, or at never
    // advances.
    const size_t n = size_t(std::min<int64_t>(to - at, int64_t(size)));
    stream.ReadBuffer(buffer, n);
    take(buffer, n);
    at += int64_t(n);
  }
}
