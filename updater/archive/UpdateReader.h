// Reads fixed-size records of an update file through a read-ahead window, so
// that a walk over many small records costs few system calls. Every record
// must lie wholly inside the file, or the read fails. A record behind the
// window (a graphic used again) is copied out of the file's mapping, or,
// without one, read on its own; the window stays where the walk goes on.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Stream.h"

class UpdateReader {
 public:
  // A window of its own, of windowSize bytes.
  UpdateReader(TStream& file, size_t windowSize);
  // The window is the caller's (windowSize bytes, outliving the reader);
  // mapping: the file's mapping, or null.
  UpdateReader(TStream& file, uint8_t* window, size_t windowSize,
               TFileMapping* mapping);

  // The n bytes at pos (n <= window size, and n <= 64 for a record behind
  // the window); valid until the next Fetch.
  // Throws EReadError when they do not lie wholly inside the file, its
  // detail naming the file, the bytes wanted and the file's size.
  const uint8_t* Fetch(int64_t pos, size_t n);
  int64_t FileSize() const { return FileSize_; }

 private:
  TStream& File_;
  TFileMapping* Mapping_;
  int64_t FileSize_;
  std::vector<uint8_t> Owned_;
  uint8_t* Window_;
  size_t WindowSize_;
  int64_t WindowStart_ = 0;
  size_t WindowLength_ = 0;
  uint8_t Side_[64];
};
