/*
 * Copies what a merge appended to the client archives, the range from start to end of each, back
 * out as a set that stands alone, with its addresses and numbers counted from zero. On the way it
 * proves that the ranges have a merge's layout: every record must point exactly where the previous
 * one's data ended, and nothing may be left over. Animations and their frames go first, because
 * the number of frames fixes how many graphic records must follow; those records then fix where
 * the graphic bytes must end. The first mismatch raises an error with the archive's path and an
 * offset.
 */
#include "updater/pass/ReadBack.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "updater/archive/Records.h"
#include "updater/messages/UpdateErrors.h"

namespace {

void StopIfAsked(const std::atomic<bool>* stop) {
  if (stop && stop->load(std::memory_order_relaxed)) throw EInterrupted();
}

constexpr size_t kPiece = 256 * 1024;

// The bytes [from, to) of a stream, taken a few at a time in order through
// a buffer of its own.
class RangeIn {
 public:
  RangeIn(TStream& s, int64_t from, int64_t to)
      : S_(s), Next_(from), End_(to), Buffer_(kPiece) {}
  // Bytes buffered but not yet taken are subtracted. From 1000, a full read moves Next_ to
  // 263,144; after taking 12 bytes, 262,132 remain, so the offset is 1012.
  int64_t Offset() const { return Next_ - (Have_ - Used_); }
  bool AtEnd() const { return Offset() == End_; }
  // The next n bytes (n no more than a piece), or null past the end.
  const uint8_t* Take(size_t n) {
    // The untaken rest moves to the front, so a record split between two reads still comes out in
    // one piece. This overwrites the buffer: a pointer from an earlier Take is good only until the
    // next one.
    if (Have_ - Used_ < n) {
      std::memmove(Buffer_.data(), Buffer_.data() + Used_, Have_ - Used_);
      Have_ -= Used_;
      Used_ = 0;
      const size_t want =
          size_t(std::min<int64_t>(int64_t(kPiece - Have_), End_ - Next_));
      if (want > 0) {
        S_.SetPosition(Next_);
        S_.ReadBuffer(Buffer_.data() + Have_, want);
        Next_ += int64_t(want);
        Have_ += want;
      }
      if (Have_ < n) return nullptr;
    }
    const uint8_t* p = Buffer_.data() + Used_;
    Used_ += n;
    return p;
  }

 private:
  TStream& S_;
  int64_t Next_, End_;
  std::vector<uint8_t> Buffer_;
  size_t Have_ = 0, Used_ = 0;
};

// Appends to a stream through a buffer of its own.
class Out {
 public:
  explicit Out(TStream& s) : S_(s), Buffer_(kPiece) {}
  uint8_t* Reserve(size_t n) {
    // Draining reuses the buffer from its beginning, so a reserved record must be filled in before
    // the next Reserve. Nothing drains on destruction; the owner must call Drain at the end.
    if (Have_ + n > kPiece) Drain();
    uint8_t* p = Buffer_.data() + Have_;
    Have_ += n;
    return p;
  }
  void Drain() {
    if (Have_ == 0) return;
    S_.SetPosition(Written_);
    S_.WriteBuffer(Buffer_.data(), Have_);
    Written_ += int64_t(Have_);
    Have_ = 0;
  }
  // Counts buffered bytes too, so it is the address the next reserved byte will have in the
  // output.
  int64_t Size() const { return Written_ + int64_t(Have_); }

 private:
  TStream& S_;
  std::vector<uint8_t> Buffer_;
  size_t Have_ = 0;
  int64_t Written_ = 0;
};

[[noreturn]] void NotAMerge(const UpdatePaths& paths, TArchive archive,
                            int64_t offset) {
  throw EUpdateError(TMsg::ReadBackNotAMerge, {paths.Client[archive], offset});
}

}  // namespace

// The out streams are written from offset 0 and may already hold part of the copy when this
// raises.
ReadBackTotals ReadBackSet(const ClientArchives& client,
                           const UpdatePaths& paths, const FourSizes& start,
                           const FourSizes& end,
                           const PerArchive<TStream*>& out,
                           const std::atomic<bool>* stop) {
  using A = TArchive;
  for (TArchive k : kArchives)
    if (start[k] > end[k] || start[k] < 0) NotAMerge(paths, k, start[k]);
  if ((end[A::Animeinfo] - start[A::Animeinfo]) % AnimeInfoRecord::Size != 0)
    NotAMerge(paths, A::Animeinfo, end[A::Animeinfo]);
  // The start must be a whole number of records as well, since a graphic's number is its record's
  // position in the archive.
  if ((end[A::Graphicinfo] - start[A::Graphicinfo]) % GraphicInfoRecord::Size !=
          0 ||
      start[A::Graphicinfo] % GraphicInfoRecord::Size != 0)
    NotAMerge(paths, A::Graphicinfo, start[A::Graphicinfo]);
  ReadBackTotals totals;
  const int64_t firstGraphic = start[A::Graphicinfo] / GraphicInfoRecord::Size;
  const int64_t graphics =
      (end[A::Graphicinfo] - start[A::Graphicinfo]) / GraphicInfoRecord::Size;

  // The animations, with their action blocks and frames.
  RangeIn animations(*client[A::Animeinfo], start[A::Animeinfo],
                     end[A::Animeinfo]);
  RangeIn data(*client[A::Anime], start[A::Anime], end[A::Anime]);
  Out ainfo(*out[A::Animeinfo]), a(*out[A::Anime]);
  int64_t frames = 0;
  while (!animations.AtEnd()) {
    StopIfAsked(stop);
    const int64_t at = animations.Offset();
    const uint8_t* record = animations.Take(AnimeInfoRecord::Size);
    if (!record) NotAMerge(paths, A::Animeinfo, at);
    // Animation data must lie back to back in index order, the first at the start of the range.
    if (AnimeInfoRecord::DataAddress(record) != uint64_t(data.Offset()))
      NotAMerge(paths, A::Animeinfo, at);
    uint8_t* copy = ainfo.Reserve(AnimeInfoRecord::Size);
    std::memcpy(copy, record, AnimeInfoRecord::Size);
    PutU32(copy + AnimeInfoRecord::DataAddressOffset, uint32_t(a.Size()));
    for (unsigned k = AnimeInfoRecord::ActionCount(record); k > 0; --k) {
      const int64_t headerAt = data.Offset();
      const uint8_t* header = data.Take(ActionHeader::Size);
      if (!header) NotAMerge(paths, A::Anime, headerAt);
      const int32_t count = ActionHeader::FrameCount(header);
      std::memcpy(a.Reserve(ActionHeader::Size), header, ActionHeader::Size);
      // A count of zero or less copies no frames.
      for (int32_t f = 0; f < count; ++f) {
        const int64_t frameAt = data.Offset();
        const uint8_t* frame = data.Take(FrameRecord::Size);
        // Each frame owns the next graphic record. With 500 records before the merge, the third
        // frame must name 502, and its copy gets 2.
        if (!frame || frames >= graphics ||
            FrameRecord::GraphicNumber(frame) !=
                uint64_t(firstGraphic + frames))
          NotAMerge(paths, A::Anime, frameAt);
        uint8_t* f2 = a.Reserve(FrameRecord::Size);
        std::memcpy(f2, frame, FrameRecord::Size);
        PutU32(f2 + FrameRecord::GraphicNumberOffset, uint32_t(frames));
        ++frames;
      }
    }
    ++totals.Animations;
  }
  if (!data.AtEnd()) NotAMerge(paths, A::Anime, data.Offset());
  // The loop above stops at a frame too many, so here there are too few: the offset is that of the
  // first record no frame names.
  if (frames != graphics)
    NotAMerge(paths, A::Graphicinfo,
              start[A::Graphicinfo] + frames * GraphicInfoRecord::Size);
  ainfo.Drain();
  a.Drain();

  // The graphic records, each pointing at the bytes after the last's.
  RangeIn records(*client[A::Graphicinfo], start[A::Graphicinfo],
                  end[A::Graphicinfo]);
  Out ginfo(*out[A::Graphicinfo]);
  int64_t bytes = start[A::Graphic];
  for (int64_t n = 0; n < graphics; ++n) {
    if (n % 4096 == 0) StopIfAsked(stop);
    const int64_t at = records.Offset();
    const uint8_t* r = records.Take(GraphicInfoRecord::Size);
    // A missing record gets length -1, so it is never dereferenced.
    const int32_t length = r ? GraphicInfoRecord::DataLength(r) : -1;
    // With graphic data starting at 1000 and lengths 300 and 200, the addresses must be 1000 and
    // 1300, and the copies get 0 and 300.
    if (!r ||
        GraphicInfoRecord::GraphicNumber(r) != uint64_t(firstGraphic + n) ||
        GraphicInfoRecord::DataAddress(r) != uint64_t(bytes) || length < 0 ||
        bytes + length > end[A::Graphic])
      NotAMerge(paths, A::Graphicinfo, at);
    uint8_t* copy = ginfo.Reserve(GraphicInfoRecord::Size);
    std::memcpy(copy, r, GraphicInfoRecord::Size);
    PutU32(copy + GraphicInfoRecord::GraphicNumberOffset, uint32_t(n));
    PutU32(copy + GraphicInfoRecord::DataAddressOffset,
           uint32_t(bytes - start[A::Graphic]));
    bytes += length;
  }
  if (bytes != end[A::Graphic]) NotAMerge(paths, A::Graphic, bytes);
  ginfo.Drain();

  // The graphic bytes, copied as they are.
  std::vector<uint8_t> buffer(4 * kPiece);
  int64_t written = 0;
  ReadInPieces(*client[A::Graphic], start[A::Graphic], end[A::Graphic],
               buffer.data(), buffer.size(),
               [&](const uint8_t* piece, size_t n) {
                 StopIfAsked(stop);
                 out[A::Graphic]->SetPosition(written);
                 out[A::Graphic]->WriteBuffer(piece, n);
                 written += int64_t(n);
               });
  totals.Frames = frames;
  for (TArchive k : kArchives) totals.Files[k] = end[k] - start[k];
  return totals;
}
