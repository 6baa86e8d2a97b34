/*
 * Feeds bytes piece by piece into one of two xxHash streaming hashes, chosen at construction. The
 * hash state lives in the object's own raw bytes: the constructor builds it there, and Add and
 * Value find it again through State(), going by the same Sum_. The file functions read through a
 * buffer, so a large archive is never held in memory whole.
 */
#include "updater/history/ContentHash.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

// Header-only, for every build alike: the Windows builds have no library.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

static_assert(sizeof(XXH64_state_t) <= 640 && sizeof(XXH3_state_t) <= 640 &&
              alignof(XXH3_state_t) <= 64 && alignof(XXH64_state_t) <= 64);

XXH64_state_t* Xxh64(unsigned char* state) {
  return std::launder(reinterpret_cast<XXH64_state_t*>(state));
}
XXH3_state_t* Xxh3(unsigned char* state) {
  return std::launder(reinterpret_cast<XXH3_state_t*>(state));
}

}  // namespace

// Steps up to the next multiple of 64: an address 16 past one moves by 48, an aligned one by 0.
// The step is at most 63, so a state of 640 bytes still fits in Raw_. It depends on where the
// object lies, so a byte copy elsewhere could look for its state in the wrong place.
unsigned char* ContentHash::State() const {
  const uintptr_t at = reinterpret_cast<uintptr_t>(Raw_);
  return const_cast<unsigned char*>(Raw_) + ((64 - at % 64) % 64);
}

ContentHash::ContentHash(TSum sum) : Sum_(sum) {
  if (Sum_ == TSum::Xxh3) {
    // This sets fields the reset may read, but does not make the state ready for data; the reset
    // must follow.
    XXH3_INITSTATE(new (State()) XXH3_state_t);
    XXH3_64bits_reset(Xxh3(State()));
  } else {
    XXH64_reset(new (State()) XXH64_state_t, 0);
  }
}

void ContentHash::Add(const void* data, size_t n) {
  if (Sum_ == TSum::Xxh3)
    XXH3_64bits_update(Xxh3(State()), data, n);
  else
    XXH64_update(Xxh64(State()), data, n);
}

uint64_t ContentHash::Value() const {
  // Taking the digest leaves the state as it was, so Add may go on afterwards.
  return Sum_ == TSum::Xxh3 ? XXH3_64bits_digest(Xxh3(State()))
                            : XXH64_digest(Xxh64(State()));
}

uint64_t ContentHashOf(TStream& file, int64_t size, uint8_t* buffer,
                       size_t bufferSize, TSum sum) {
  ContentHash hash(sum);
  ReadInPieces(file, 0, size, buffer, bufferSize,
               [&hash](const uint8_t* piece, size_t n) { hash.Add(piece, n); });
  return hash.Value();
}

uint64_t ContentHashOfRange(TStream& file, int64_t from, int64_t to) {
  std::vector<uint8_t> buffer(size_t(1) << 20);
  ContentHash hash;
  ReadInPieces(file, from, to, buffer.data(), buffer.size(),
               [&hash](const uint8_t* piece, size_t n) { hash.Add(piece, n); });
  return hash.Value();
}

uint64_t ContentHashOf(TFileSystem& fileSystem, const std::string& path,
                       TSum sum) {
  const std::unique_ptr<TStream> file =
      fileSystem.OpenFile(path, fmOpenReadShared);
  std::vector<uint8_t> buffer(size_t(1) << 20);
  return ContentHashOf(*file, file->Size(), buffer.data(), buffer.size(), sum);
}
