#include "updater/history/ContentHash.h"

#include <algorithm>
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

ContentHash::ContentHash(TSum sum) : Sum_(sum) {
  if (Sum_ == TSum::Xxh3) {
    XXH3_INITSTATE(new (State_) XXH3_state_t);
    XXH3_64bits_reset(Xxh3(State_));
  } else {
    XXH64_reset(new (State_) XXH64_state_t, 0);
  }
}

void ContentHash::Add(const void* data, size_t n) {
  if (Sum_ == TSum::Xxh3)
    XXH3_64bits_update(Xxh3(State_), data, n);
  else
    XXH64_update(Xxh64(State_), data, n);
}

uint64_t ContentHash::Value() const {
  unsigned char* state = const_cast<unsigned char*>(State_);
  return Sum_ == TSum::Xxh3 ? XXH3_64bits_digest(Xxh3(state))
                            : XXH64_digest(Xxh64(state));
}

uint64_t ContentHashOf(TStream& file, int64_t size, uint8_t* buffer,
                       size_t bufferSize, TSum sum) {
  ContentHash hash(sum);
  file.SetPosition(0);
  for (int64_t at = 0; at < size;) {
    const size_t n = size_t(std::min<int64_t>(size - at, int64_t(bufferSize)));
    file.ReadBuffer(buffer, n);
    hash.Add(buffer, n);
    at += int64_t(n);
  }
  return hash.Value();
}

uint64_t ContentHashOfRange(TStream& file, int64_t from, int64_t to) {
  std::vector<uint8_t> buffer(size_t(1) << 20);
  ContentHash hash;
  for (int64_t at = from; at < to;) {
    const size_t n = size_t(std::min<int64_t>(to - at, int64_t(buffer.size())));
    file.SetPosition(at);
    file.ReadBuffer(buffer.data(), n);
    hash.Add(buffer.data(), n);
    at += int64_t(n);
  }
  return hash.Value();
}

uint64_t ContentHashOf(TFileSystem& fileSystem, const std::string& path,
                       TSum sum) {
  const std::unique_ptr<TStream> file =
      fileSystem.OpenFile(path, fmOpenReadShared);
  std::vector<uint8_t> buffer(size_t(1) << 20);
  return ContentHashOf(*file, file->Size(), buffer.data(), buffer.size(), sum);
}
