/*
 * Serves small records out of a buffer filled by larger reads. Fetch checks the bounds first, then
 * tries the window, then the side buffer for a short record behind it, and otherwise refills the
 * window starting at the position asked for.
 */
#include "updater/archive/UpdateReader.h"

#include "platform/Exceptions.h"

namespace {

// Out of line: the walk's hot path builds no error text.
[[noreturn]] __attribute__((noinline)) void ThrowOutside(const TStream& file,
                                                         int64_t pos, size_t n,
                                                         int64_t fileSize) {
  ErrorDetail detail(file.Path(), pos, int64_t(n));
  detail.FileSize = fileSize;
  throw EReadError(detail);
}

}  // namespace

UpdateReader::UpdateReader(TStream& file, size_t windowSize)
    : UpdateReader(file, nullptr, windowSize, nullptr) {
  // The delegated constructor got a null window, because Owned_ has storage only from here on.
  Owned_.resize(windowSize);
  Window_ = Owned_.data();
}

UpdateReader::UpdateReader(TStream& file, uint8_t* window, size_t windowSize,
                           TFileMapping* mapping)
    : File_(file),
      Mapping_(mapping),
      FileSize_(file.Size()),
      Window_(window),
      WindowSize_(windowSize) {}

const uint8_t* UpdateReader::Fetch(int64_t pos, size_t n) {
  // Subtracting from the file size, instead of adding n to pos, cannot overflow.
  if (pos < 0 || pos > FileSize_ || int64_t(n) > FileSize_ - pos)
    ThrowOutside(File_, pos, n, FileSize_);
  if (pos >= WindowStart_ &&
      pos + int64_t(n) <= WindowStart_ + int64_t(WindowLength_))
    return Window_ + (pos - WindowStart_);
  if (pos < WindowStart_ && n <= sizeof Side_) {
    if (Mapping_) {
      Mapping_->CopyOut(pos, Side_, n);
      return Side_;
    }
    File_.SetPosition(pos);
    File_.ReadBuffer(Side_, n);
    return Side_;
  }
  int64_t left = FileSize_ - pos;
  // Shortened near the end of the file: with 100 bytes left and a 4096-byte window, 100 are read.
  size_t length = left < int64_t(WindowSize_) ? size_t(left) : WindowSize_;
  WindowLength_ = 0;  // stays empty if the read below fails
  File_.SetPosition(pos);
  File_.ReadBuffer(Window_, length);
  WindowStart_ = pos;
  WindowLength_ = length;
  return Window_;
}
