#include "platform/Stream.h"

#include "platform/Exceptions.h"

void TStream::ReadBuffer(void* buffer, size_t count) {
  char* p = static_cast<char*>(buffer);
  while (count > 0) {
    size_t got = Read(p, count);
    if (got == 0) throw EReadError();
    p += got;
    count -= got;
  }
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  if (count == 0) return;
  if (Write(buffer, count) != count) throw EWriteError();
}
