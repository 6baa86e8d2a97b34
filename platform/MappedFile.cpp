#include "platform/MappedFile.h"

#include <algorithm>
#include <atomic>

#include "platform/Exceptions.h"
#include "platform/Lock.h"

namespace {

constexpr size_t kResidentBytes = size_t(32) << 20;
// What one copy may bring into memory beside its own bytes: the system
// maps pages around the one touched (Linux 64 KiB by default; Windows
// reads clusters of similar size).
constexpr size_t kTouchBytes = size_t(64) << 10;
// A window not mapped is read from, not mapped, until it has been asked for
// this many times lately: mapping it and unmapping another costs as much as
// several reads (under Wine, 70 us against a few), and copies from all over
// a large file (graphics used again from far back) would otherwise remap a
// view for nearly every one.
constexpr uint8_t kAskedToMap = 8;
// The counts of windows a file has are halved every this many misses per
// window: a window asked for at random among many stays below the mark, one
// asked for again and again reaches it within a few misses.
constexpr size_t kMissesPerWindowToAge = 1;
// Files in more windows than this keep no counts: every miss maps.
constexpr int64_t kMostCountedWindows = 1 << 16;

// Every open mapping, for the bound they keep together: linked through
// their Next_, guarded by the lock (made on first use, so that a mapping
// opened while other files' statics are made still finds it ready); and
// what their copies may have brought into memory, all together.
TLock& MappingsLock() {
  static TLock lock;
  return lock;
}
TMappedFile* gMappings = nullptr;
std::atomic<size_t> gTouchedAll{0};

}  // namespace

TMappingLimits& MappingLimits() {
  // A 64-bit process maps a whole file at once; a 32-bit one at most four
  // windows of 32 MiB, whatever the file's size. Either keeps at most
  // about 32 MiB of its mapped files' pages in memory, however many
  // graphics of a large set it copies out.
  static TMappingLimits limits =
      sizeof(void*) >= 8 ? TMappingLimits{0, 1, kResidentBytes}
                         : TMappingLimits{size_t(32) << 20, 4, kResidentBytes};
  return limits;
}

TMappedFile::TMappedFile(intptr_t handle, const std::string& path, int64_t size)
    : Handle_(handle), Path_(path), Size_(size) {
  const TMappingLimits limits = MappingLimits();
  const size_t granularity = Granularity();
  ViewBytes_ =
      limits.ViewBytes == 0
          ? size_t(size)
          : std::max(granularity, limits.ViewBytes / granularity * granularity);
  ViewCount_ = std::min(std::max(limits.Views, 1), kMaxViews);
  ResidentBytes_ = limits.ResidentBytes;
  const int64_t windows =
      (size + int64_t(ViewBytes_) - 1) / int64_t(ViewBytes_);
  if (windows > ViewCount_ && windows <= kMostCountedWindows)
    Asked_.assign(size_t(windows), 0);
  const TLockHold hold(MappingsLock());
  Next_ = gMappings;
  gMappings = this;
}

std::unique_ptr<TMappedFile> TMappedFile::Open(intptr_t handle,
                                               const std::string& path,
                                               int64_t size) {
  // An empty file has nothing to map; a whole-file view must fit size_t.
  if (size <= 0 || uint64_t(size) > uint64_t(SIZE_MAX)) return nullptr;
  std::unique_ptr<TMappedFile> file(new TMappedFile(handle, path, size));
  if (!file->CreateSection()) return nullptr;
  return file;
}

TMappedFile::~TMappedFile() {
  {
    const TLockHold hold(MappingsLock());
    for (TMappedFile** at = &gMappings; *at; at = &(*at)->Next_) {
      if (*at != this) continue;
      *at = Next_;
      break;
    }
    gTouchedAll -= Touched_;
  }
  for (View& view : Views_)
    if (view.Data) UnmapView(view.Data, view.Length);
  CloseSection();
}

void TMappedFile::LetGo() {
  for (View& each : Views_) {
    if (each.Data) UnmapView(each.Data, each.Length);
    each = View();
  }
  gTouchedAll -= Touched_;
  Touched_ = 0;
}

void TMappedFile::Fail(int64_t pos, size_t n) const {
  ErrorDetail detail(Path_, pos, int64_t(n));
  if (Error_ != 0) {
    detail.Fault = FileFaultOf(Error_);
    detail.SystemCode = Error_;
  }
  throw EReadError(detail);
}

TMappedFile::View* TMappedFile::ViewOf(int64_t pos) {
  View* free = nullptr;
  View* oldest = nullptr;
  for (int k = 0; k < ViewCount_; ++k) {
    View& view = Views_[k];
    if (view.Data && pos >= view.Start &&
        pos < view.Start + int64_t(view.Length)) {
      view.LastUse = ++Clock_;
      return &view;
    }
    if (!view.Data) {
      if (!free) free = &view;
    } else if (!oldest || view.LastUse < oldest->LastUse) {
      oldest = &view;
    }
  }
  View* slot = free ? free : oldest;
  if (slot->Data) {
    UnmapView(slot->Data, slot->Length);
    slot->Data = nullptr;
  }
  const int64_t start = pos / int64_t(ViewBytes_) * int64_t(ViewBytes_);
  const size_t length = size_t(std::min<int64_t>(ViewBytes_, Size_ - start));
  Touched_ -= slot->Touched;
  gTouchedAll -= slot->Touched;
  *slot = View();
  slot->Data = MapView(start, length);
  if (!slot->Data) return nullptr;
  slot->Start = start;
  slot->Length = length;
  slot->LastUse = ++Clock_;
  return slot;
}

bool TMappedFile::WorthAView(int64_t pos) {
  if (Asked_.empty()) return true;
  for (int k = 0; k < ViewCount_; ++k) {
    const View& view = Views_[k];
    if (!view.Data) return true;
    if (pos >= view.Start && pos < view.Start + int64_t(view.Length))
      return true;
  }
  uint8_t& asked = Asked_[size_t(pos / int64_t(ViewBytes_))];
  if (++asked >= kAskedToMap) {
    asked = 0;
    return true;
  }
  if (++Misses_ % (kMissesPerWindowToAge * Asked_.size()) == 0)
    for (uint8_t& each : Asked_) each = uint8_t(each / 2);
  return false;
}

void TMappedFile::NoteTouch(View& view, size_t offset, size_t n) {
  if (ResidentBytes_ == 0) return;
  // Counted by the blocks of the view a copy falls in; copies one after
  // another in the same block count once.
  const size_t first = offset / kTouchBytes;
  const size_t last = (offset + n - 1) / kTouchBytes;
  if (first == view.LastBlock && last == first) return;
  view.LastBlock = last;
  // At most the whole view: a small file's mapping never lets go.
  const size_t before = view.Touched;
  view.Touched =
      std::min(view.Length, view.Touched + (last - first + 1) * kTouchBytes);
  Touched_ += view.Touched - before;
  if ((gTouchedAll += view.Touched - before) <= ResidentBytes_) return;
  // The mapping that holds the most lets go: the one copied out of at
  // random, more often than not, where the others read close together.
  const TLockHold hold(MappingsLock());
  TMappedFile* most = this;
  for (TMappedFile* m = gMappings; m; m = m->Next_)
    if (m->Touched_ > most->Touched_) most = m;
  most->LetGo();
}

void TMappedFile::CheckInside(int64_t pos, size_t n) {
  Error_ = 0;
  // Comparing n with what remains avoids overflow in pos + n. Zero bytes at the very end pass.
  if (pos < 0 || pos > Size_ || int64_t(n) > Size_ - pos) Fail(pos, n);
}

void TMappedFile::CopyOut(int64_t pos, void* buffer, size_t n) {
  CheckInside(pos, n);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int64_t at = pos;
  size_t left = n;
  while (left > 0) {
    if (!WorthAView(at)) {
      long code = 0;
      if (!ReadAt(at, out, left, &code)) {
        Error_ = code;
        Fail(pos, n);
      }
      return;
    }
    View* view = ViewOf(at);
    if (!view) Fail(pos, n);
    const size_t offset = size_t(at - view->Start);
    const size_t piece = std::min(left, view->Length - offset);
    // The fault names no code: the device failed, or another program cut
    // the file short.
    if (!GuardedCopy(out, view->Data + offset, piece)) Fail(pos, n);
    NoteTouch(*view, offset, piece);
    out += piece;
    at += int64_t(piece);
    left -= piece;
  }
}

void TMappedFile::CopyOutMany(const TPiece* pieces, size_t count) {
  const size_t threshold = ReadThreshold();
  constexpr size_t kBatch = 64;
  TPiece batch[kBatch];
  size_t n = 0;
  // Pieces before index whole were read, so the one at that index is the one to blame.
  auto read = [&] {
    const size_t whole = ReadPieces(batch, n);
    if (whole < n) Fail(batch[whole].Position, batch[whole].Count);
    n = 0;
  };
  for (size_t k = 0; k < count; ++k) {
    const TPiece& p = pieces[k];
    if (p.Count < threshold) {
      // Copied at once, even while earlier large pieces still wait in the batch, so buffers are
      // not filled in the order given.
      CopyOut(p.Position, p.Buffer, p.Count);
      continue;
    }
    CheckInside(p.Position, p.Count);
    batch[n++] = p;
    if (n == kBatch) read();
  }
  // The last, partly filled batch: 130 large pieces go as 64, 64 and 2.
  if (n > 0) read();
}

void TMappedFile::ReadAside(int64_t pos, void* buffer, size_t n) {
  long code = 0;
  if (pos >= 0 && pos <= Size_ && int64_t(n) <= Size_ - pos &&
      ReadAt(pos, buffer, n, &code))
    return;
  ErrorDetail detail(Path_, pos, int64_t(n));
  if (code != 0) {
    detail.Fault = FileFaultOf(code);
    detail.SystemCode = code;
  }
  throw EReadError(detail);
}
