// Fast 64-bit hashes of a file's whole content, from xxHash: what the merge
// history keeps of each file of a merged update set, so that a later run
// deletes only files whose bytes are that set's, and of the bytes an undo
// cuts off. They tell files apart; they are no protection against anyone
// who means to forge one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Stream.h"
#include "updater/history/HistoryLine.h"  // TSum

class ContentHash {
 public:
  explicit ContentHash(TSum sum = TSum::Xxh64);
  ContentHash(const ContentHash&) = delete;
  ContentHash& operator=(const ContentHash&) = delete;
  void Add(const void* data, size_t n);
  uint64_t Value() const;

 private:
  // xxHash's streaming state, whichever the construction (its header is
  // kept out of this one; ContentHash.cpp checks the size), aligned within
  // Raw_ by hand: an over-aligned member would make the heap allocate the
  // object with _aligned_malloc, which Windows XP's C runtime lacks.
  unsigned char* State() const;
  TSum Sum_;
  unsigned char Raw_[640 + 64];
};

// The hash of the first size bytes of file, read through buffer.
uint64_t ContentHashOf(TStream& file, int64_t size, uint8_t* buffer,
                       size_t bufferSize, TSum sum = TSum::Xxh64);
// The XXH64 of the bytes [from, to) of file, read in pieces of its own.
uint64_t ContentHashOfRange(TStream& file, int64_t from, int64_t to);
// The hash of the whole file at path, opened for reading beside others.
// Throws what opening or reading raises.
uint64_t ContentHashOf(TFileSystem& fileSystem, const std::string& path,
                       TSum sum = TSum::Xxh64);
