/*
 * Turns Read and Write, which may stop short, into calls that finish or throw an error covering
 * the whole request.
 */
#include "platform/Stream.h"

#include "platform/Exceptions.h"

void TStream::ReadBuffer(void* buffer, size_t count) {
  // Kept because Read moves Position_ between rounds.
  const int64_t start = Position_;
  char* p = static_cast<char*>(buffer);
  size_t left = count;
  ReadError_ = 0;
  while (left > 0) {
    size_t got = Read(p, left);
    if (got == 0) {
      ErrorDetail detail(Path(), start, int64_t(count));
      // Zero here means the file ended first, so no fault is named.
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
