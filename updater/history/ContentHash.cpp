#include "updater/history/ContentHash.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87u;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Fu;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9u;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63u;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5u;

uint64_t Rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Little-endian, whatever the machine.
uint64_t Read64(const uint8_t* p) {
  uint64_t v = 0;
  for (int k = 7; k >= 0; --k) v = (v << 8) | p[k];
  return v;
}
uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
         uint32_t(p[3]) << 24;
}

uint64_t Round(uint64_t acc, uint64_t input) {
  acc += input * kPrime2;
  return Rotl(acc, 31) * kPrime1;
}
uint64_t MergeRound(uint64_t acc, uint64_t lane) {
  acc ^= Round(0, lane);
  return acc * kPrime1 + kPrime4;
}

void Stripe(uint64_t (&lanes)[4], const uint8_t* p) {
  for (int k = 0; k < 4; ++k) lanes[k] = Round(lanes[k], Read64(p + 8 * k));
}

}  // namespace

void ContentHash::Add(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  Total_ += n;
  if (PendingSize_ > 0) {
    const size_t take = std::min(n, sizeof Pending_ - PendingSize_);
    std::memcpy(Pending_ + PendingSize_, p, take);
    PendingSize_ += take;
    p += take;
    n -= take;
    if (PendingSize_ < sizeof Pending_) return;
    Stripe(Lanes_, Pending_);
    PendingSize_ = 0;
  }
  for (; n >= 32; p += 32, n -= 32) Stripe(Lanes_, p);
  std::memcpy(Pending_, p, n);
  PendingSize_ = n;
}

uint64_t ContentHash::Value() const {
  uint64_t h;
  if (Total_ >= 32) {
    h = Rotl(Lanes_[0], 1) + Rotl(Lanes_[1], 7) + Rotl(Lanes_[2], 12) +
        Rotl(Lanes_[3], 18);
    for (uint64_t lane : Lanes_) h = MergeRound(h, lane);
  } else {
    h = Lanes_[2] + kPrime5;  // the seed, 0
  }
  h += Total_;
  const uint8_t* p = Pending_;
  size_t n = PendingSize_;
  for (; n >= 8; p += 8, n -= 8)
    h = Rotl(h ^ Round(0, Read64(p)), 27) * kPrime1 + kPrime4;
  if (n >= 4) {
    h = Rotl(h ^ (uint64_t(Read32(p)) * kPrime1), 23) * kPrime2 + kPrime3;
    p += 4;
    n -= 4;
  }
  for (; n > 0; ++p, --n) h = Rotl(h ^ (*p * kPrime5), 11) * kPrime1;
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

uint64_t ContentHashOf(TStream& file, int64_t size, uint8_t* buffer,
                       size_t bufferSize) {
  ContentHash hash;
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

uint64_t ContentHashOf(TFileSystem& fileSystem, const std::string& path) {
  const std::unique_ptr<TStream> file =
      fileSystem.OpenFile(path, fmOpenReadShared);
  std::vector<uint8_t> buffer(size_t(1) << 20);
  return ContentHashOf(*file, file->Size(), buffer.data(), buffer.size());
}
