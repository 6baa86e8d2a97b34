#include "updater/history/SetSums.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "updater/history/ContentHash.h"

namespace {

// Large enough that a read call costs little beside the bytes it brings
// (a server round trip each under Wine), small enough to stay in the
// processor's cache while it is summed.
constexpr size_t kPiece = 256 * 1024;
alignas(64) uint8_t gBuffer[kPiece];
// For the files summed on the caller's thread meanwhile.
alignas(64) uint8_t gSyncBuffer[kPiece];

}  // namespace

SetSums::SetSums(const PerArchive<TStream*>& files, const FourSizes& sizes)
    : Files_(files), Sizes_(sizes) {
  bool aside = false;
  for (TArchive k : kArchives) {
    std::unique_ptr<TFileMapping> reader = Files_[k]->Map();
    if (reader && reader->ReadsAside()) {
      Readers_[k] = std::move(reader);
      aside = true;
    }
  }
  if (aside) Worker_.emplace([this] { SumAside(); });
  // The others now, before the pass moves their streams, as a failure to
  // read them fails the merge before anything is appended.
  try {
    for (TArchive k : kArchives) {
      if (Readers_[k]) continue;
      Sums_[k] =
          ContentHashOf(*Files_[k], Sizes_[k], gSyncBuffer, kPiece, TSum::Xxh3);
      Summed_[k] = true;
    }
  } catch (...) {
    Stop_ = true;
    throw;
  }
}

SetSums::~SetSums() {
  Stop_ = true;
  Worker_.reset();
}

void SetSums::SumAside() {
  for (TArchive k : kArchives) {
    if (!Readers_[k]) continue;
    ContentHash sum(TSum::Xxh3);
    for (int64_t at = 0; at < Sizes_[k];) {
      if (Stop_.load(std::memory_order_relaxed)) return;
      const size_t n = size_t(std::min<int64_t>(Sizes_[k] - at, kPiece));
      Readers_[k]->ReadAside(at, gBuffer, n);
      sum.Add(gBuffer, n);
      at += int64_t(n);
    }
    Sums_[k] = sum.Value();
    Summed_[k] = true;
  }
}

bool SetSums::Take(SetIdentity* set) {
  try {
    if (Worker_) Worker_->Join();
  } catch (const Exception&) {
    return false;
  }
  for (TArchive k : kArchives)
    if (!Summed_[k]) return false;
  set->HasContent = true;
  set->Sum = TSum::Xxh3;
  set->Content = Sums_;
  return true;
}
