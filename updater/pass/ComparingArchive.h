// What a recovery holds a client archive against: the bytes a pass of the
// update set appends from a given size, compared with what the archive
// holds there. It has the appending calls of CountingArchive, so the walk
// is the one a merge makes; it writes nothing. A pass is determined by its
// start sizes and its set, so the bytes that match are the pass's own, and
// the first that differs ends what can be proven so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Stream.h"

class ComparingArchive {
 public:
  // file: the client archive, read from startSize up to limit (its size
  // now). graphicSource: for the graphic data, the update file whose bytes
  // Copy appends; null for the others.
  ComparingArchive(TStream& file, std::string path, int64_t startSize,
                   int64_t limit, TStream* graphicSource);

  int64_t Size() const { return Size_; }
  int64_t StartSize() const { return StartSize_; }
  const std::string& Path() const { return Path_; }

  // Room that the caller fills; compared at the next call.
  uint8_t* Reserve(size_t n);
  void Copy(int64_t address, int64_t length);

  // The bytes past the start size, up to the limit, that are what the pass
  // appends there: up to the first that differs, or the limit.
  int64_t Matched();

 private:
  void ComparePending();
  // Compares the n bytes expected at `at` with the file's, advancing
  // Matched_ or stopping at the first difference.
  void CompareWith(const uint8_t* expected, size_t n, int64_t at);
  // The n bytes (n <= 64 KiB) the archive holds at `at`, before Limit_.
  const uint8_t* Held(int64_t at, size_t n);
  bool Done() const { return Differs_ || StartSize_ + Matched_ >= Limit_; }

  TStream& File_;
  std::string Path_;
  int64_t StartSize_, Limit_, Size_;
  TStream* GraphicSource_;
  int64_t Matched_ = 0;
  bool Differs_ = false;
  uint8_t Scratch_[64];
  size_t Pending_ = 0;
  std::vector<uint8_t> Expected_, Found_;
  int64_t WindowStart_ = 0, WindowLength_ = 0;
};
