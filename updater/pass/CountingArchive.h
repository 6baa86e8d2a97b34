// What a check appends to: one client archive's size, counted. It has the
// appending calls of ArchiveWriter and GraphicWriter, so the walk is the
// same for a check and a merge, and it writes nothing.
#pragma once

#include <cstdint>
#include <string>

class CountingArchive {
 public:
  CountingArchive(std::string path, int64_t startSize)
      : Path_(std::move(path)), StartSize_(startSize), Size_(startSize) {}

  int64_t Size() const { return Size_; }
  int64_t StartSize() const { return StartSize_; }
  const std::string& Path() const { return Path_; }

  // Room that the caller fills and nothing reads.
  uint8_t* Reserve(size_t n) {
    Size_ += int64_t(n);
    return Scratch_;
  }
  void Copy(int64_t /*address*/, int64_t length) {
    if (length > 0) Size_ += length;
  }

 private:
  std::string Path_;
  int64_t StartSize_;
  int64_t Size_;
  uint8_t Scratch_[64];
};
