/*
 * Repeats pread until n bytes are in, since one call may return fewer: 100 asked and 60 got leaves
 * 40 to read at pos + 60.
 */
#include "platform/ReadAt-posix.h"

#include <errno.h>
#include <unistd.h>

bool ReadWholeAt(int fd, void* buffer, size_t n, int64_t pos, long* error) {
  uint8_t* to = static_cast<uint8_t*>(buffer);
  *error = 0;
  while (n > 0) {
    const ssize_t got = ::pread(fd, to, n, off_t(pos));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) *error = errno;
      return false;
    }
    to += got;
    pos += got;
    n -= size_t(got);
  }
  return true;
}
