#include "updater/pass/PassReplay.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "updater/pass/MergePass.h"

namespace {

// How many of the first n bytes of a and b are the same. The library's
// memcmp compares many bytes at once, where a plain loop compares one.
size_t SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
  constexpr size_t kBlock = 4096;
  size_t same = 0;
  while (same < n) {
    const size_t m = std::min(kBlock, n - same);
    if (std::memcmp(a + same, b + same, m) != 0)
      return same +
             size_t(std::mismatch(a + same, a + same + m, b + same).first -
                    (a + same));
    same += m;
  }
  return same;
}

// The moments of the replayed pass, in order, and whether the client
// archives are the pass cut at one of them. Per archive: where the pass has
// written to (Written_), where its last flush left it durable (Durable_),
// and how far the archive holds the pass's bytes (Good_: from the start up
// to the first that differs, or the archive's end).
class Moments {
 public:
  Moments(const ClientArchives& client, const FourSizes& start)
      : Client_(client), Start_(start) {
    for (TArchive k : kArchives) {
      Now_[k] = client[k]->Size();
      Written_[k] = Durable_[k] = Good_[k] = start[k];
    }
    Killed_ = FitsKill(nullptr, 0, 0);
  }

  void Wrote(TArchive k, int64_t at, const uint8_t* data, size_t n) {
    Compare(k, at, data, n);
    const int64_t end = at + int64_t(n);
    // A kill in the middle of this write leaves any part of it.
    Killed_ = Killed_ || FitsKill(&k, std::min(at, Written_[k]), end);
    Written_[k] = std::max(Written_[k], end);
  }

  // The moment before a flush ends an epoch: nothing became durable since
  // the last flush, and everything written since may have been lost.
  void Flushed(TArchive k) {
    PowerCut_ = PowerCut_ || FitsPowerCut();
    Durable_[k] = Written_[k];
  }

  void Ended() {
    Killed_ = Killed_ || FitsKill(nullptr, 0, 0);
    PowerCut_ = PowerCut_ || Killed_ || FitsPowerCut();
  }

  PassProof Proof() const {
    PassProof p;
    p.Start = Start_;
    for (TArchive k : kArchives) {
      p.Appended[k] = Written_[k] - Start_[k];
      p.Matched[k] = Good_[k] - Start_[k];
    }
    p.Killed = Killed_;
    p.PowerCut = PowerCut_;
    return p;
  }

 private:
  // Holds the n bytes the pass writes at `at` against the archive's,
  // while everything before them is the pass's.
  void Compare(TArchive k, int64_t at, const uint8_t* data, size_t n) {
    if (Good_[k] != at || at >= Now_[k]) return;
    TStream& file = *Client_[k];
    const int64_t end = std::min(at + int64_t(n), Now_[k]);
    Held_.resize(kChunk);
    for (int64_t p = at; p < end;) {
      const size_t m = size_t(std::min<int64_t>(end - p, int64_t(kChunk)));
      file.SetPosition(p);
      file.ReadBuffer(Held_.data(), m);
      const uint8_t* expected = data + (p - at);
      const size_t same = SameBytes(expected, Held_.data(), m);
      Good_[k] = p + int64_t(same);
      if (same != m) return;
      p += int64_t(m);
    }
  }

  // Some of the top archives cut back to their start (a rollback, or a
  // recovery, cut short: they cut top down, each cut flushed), the others
  // as `fits` says. Zero archives cut is the plain case.
  template <typename Fits>
  bool FitsWithTopCut(Fits fits) const {
    for (size_t cut = 0; cut <= kArchiveCount; ++cut) {
      bool all = true;
      for (size_t i = 0; i < kArchiveCount && all; ++i) {
        const TArchive k = kArchives[i];
        all = i < cut ? Now_[k] == Start_[k] : fits(k);
      }
      if (all) return true;
    }
    return false;
  }

  // Each archive exactly where the pass had written to, every byte its
  // own; the one being written (writing, when given) anywhere within its
  // write.
  bool FitsKill(const TArchive* writing, int64_t from, int64_t to) const {
    return FitsWithTopCut([&](TArchive k) {
      const bool inWrite = writing && *writing == k;
      const bool there =
          inWrite ? Now_[k] >= from && Now_[k] <= to : Now_[k] == Written_[k];
      return there && Good_[k] == Now_[k];
    });
  }

  // Each archive its own up to its last flush, and no larger than what the
  // pass had written to it.
  bool FitsPowerCut() const {
    return FitsWithTopCut([&](TArchive k) {
      return Good_[k] >= Durable_[k] && Now_[k] <= Written_[k];
    });
  }

  static constexpr size_t kChunk = 64 * 1024;
  const ClientArchives& Client_;
  FourSizes Start_, Now_, Written_, Durable_, Good_;
  bool Killed_ = false, PowerCut_ = false;
  std::vector<uint8_t> Held_;
};

// One client archive as the replayed pass writes it: its size is the
// pass's (its start and what it wrote since); nothing is stored.
class ReplayStream : public TStream {
 public:
  ReplayStream(Moments& moments, TArchive archive, int64_t start)
      : Moments_(moments), Archive_(archive), Size_(start) {}

  int64_t Size() override { return Size_; }

 protected:
  size_t Read(void*, size_t) override { return 0; }  // the writers never read
  size_t Write(const void* data, size_t count) override {
    Moments_.Wrote(Archive_, Position_, static_cast<const uint8_t*>(data),
                   count);
    Position_ += int64_t(count);
    Size_ = std::max(Size_, Position_);
    return count;
  }

 public:
  void Flush() override { Moments_.Flushed(Archive_); }
  void Truncate(int64_t) override {}  // the replay never rolls back

 private:
  Moments& Moments_;
  TArchive Archive_;
  int64_t Size_;
};

}  // namespace

PassProof ReplayPass(const PerArchive<TStream*>& update, int64_t indexSize,
                     int64_t firstRecord, const ClientArchives& client,
                     const UpdatePaths& paths, const FourSizes& start,
                     const MergeBufferSizes& sizes, uint8_t* transfer,
                     size_t transferSize, const std::atomic<bool>* stop) {
  Moments moments(client, start);
  PerArchive<std::unique_ptr<ReplayStream>> streams;
  ClientArchives replayed;
  for (TArchive k : kArchives) {
    streams[k] = std::make_unique<ReplayStream>(moments, k, start[k]);
    replayed[k] = streams[k].get();
  }
  const PassBuffers buffers(sizes, transfer, transferSize);
  UpdateSetInput in(update, buffers, true);
  ClientTails tails;
  tails.Animeinfo.Whole = start[TArchive::Animeinfo];
  tails.Graphicinfo.Whole = start[TArchive::Graphicinfo];
  ClientWriters out(replayed, paths, in, buffers, tails);
  // Past the client's graphic data nothing is compared: its bytes need not
  // be read, which spares reading the rest of a pass cut early.
  out.Graphic.SkipBytesFrom(client[TArchive::Graphic]->Size());
  MergeTotals totals;
  totals.Start = start;
  WalkUpdateSet(in, out, indexSize, paths, nullptr, stop, totals, firstRecord);
  out.Commit(stop);
  moments.Ended();
  return moments.Proof();
}
