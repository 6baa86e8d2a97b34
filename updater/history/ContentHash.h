// A fast 64-bit hash of a file's whole content (the XXH64 construction):
// what the merge history keeps of each file of a merged update set, so that
// a later run deletes only files whose bytes are that set's. It tells sets
// apart; it is no protection against anyone who means to forge one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Stream.h"

class ContentHash {
 public:
  void Add(const void* data, size_t n);
  uint64_t Value() const;

 private:
  uint64_t Lanes_[4] = {0x9E3779B185EBCA87u + 0xC2B2AE3D27D4EB4Fu,
                        0xC2B2AE3D27D4EB4Fu, 0, 0 - 0x9E3779B185EBCA87u};
  uint8_t Pending_[32] = {};
  size_t PendingSize_ = 0;
  uint64_t Total_ = 0;
};

// The hash of the first size bytes of file, read through buffer.
uint64_t ContentHashOf(TStream& file, int64_t size, uint8_t* buffer,
                       size_t bufferSize);
// The hash of the bytes [from, to) of file, read in pieces of its own.
uint64_t ContentHashOfRange(TStream& file, int64_t from, int64_t to);
// The hash of the whole file at path, opened for reading beside others.
// Throws what opening or reading raises.
uint64_t ContentHashOf(TFileSystem& fileSystem, const std::string& path);
