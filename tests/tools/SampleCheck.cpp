/*
 * Walks an archive set from front to back, checking its layout and counting what it finds. The
 * graphic index is checked first against the graphic data, then the animation index leads through
 * actions and frames, whose graphic numbers are held against the graphic count. Running positions
 * stand for where the next data must begin, so gaps and overlaps show as a mismatch. Counts go
 * into facts as the walk proceeds, so after a violation they are only partial.
 */
#include "tests/tools/SampleCheck.h"

#include <sstream>

#include "updater/archive/Records.h"

namespace {

// Adds to the totals, so the caller should start from a fresh ArchiveFacts.
void CountFree(const uint8_t* p, int n, ArchiveFacts& facts) {
  facts.FreeBytes += n;
  for (int i = 0; i < n; ++i) facts.FreeZeroBytes += p[i] == 0;
}

std::string At(const char* what, int64_t where) {
  std::ostringstream s;
  s << what << " at " << where;
  return s.str();
}

}  // namespace

std::string CheckArchiveSet(const Bytes& animeIndex, const Bytes& animeData,
                            const Bytes& graphicIndex, const Bytes& graphicData,
                            ArchiveFacts& facts) {
  const int64_t aSize = int64_t(animeData.size());
  if (graphicIndex.size() % GraphicInfoRecord::Size != 0) {
    return "graphic index is not whole records";
  }
  facts.Graphics = int64_t(graphicIndex.size()) / GraphicInfoRecord::Size;
  facts.Animations = int64_t(animeIndex.size()) / AnimeInfoRecord::Size;
  facts.IndexRemainder = int64_t(animeIndex.size()) % AnimeInfoRecord::Size;

  // Graphic records: data in index order, contiguous, filling the file.
  int64_t dataEnd = 0;
  for (int64_t n = 0; n < facts.Graphics; ++n) {
    const uint8_t* r = graphicIndex.data() + n * GraphicInfoRecord::Size;
    const int64_t length = GraphicInfoRecord::DataLength(r);
    // A graphic without bytes may carry any address.
    const bool placed =
        length == 0 || GraphicInfoRecord::DataAddress(r) == uint64_t(dataEnd);
    // The length is tested before it is added, so dataEnd never moves backwards or beyond the
    // file.
    if (!placed || length < 0 ||
        dataEnd + length > int64_t(graphicData.size())) {
      return At("graphic data out of place for graphic", n);
    }
    dataEnd += length;
    facts.ZeroLengthGraphics += length == 0;
    // A zero length left dataEnd unchanged, so this still compares with the place the graphic's
    // data would have had.
    facts.StaleAddresses +=
        length == 0 && GraphicInfoRecord::DataAddress(r) != uint64_t(dataEnd);
    facts.GraphicNumberNoise += GraphicInfoRecord::GraphicNumber(r) != n;
    CountFree(r + 12, 28, facts);
  }
  if (dataEnd != int64_t(graphicData.size())) {
    return "graphic data file holds bytes no graphic names";
  }
  CountFree(graphicData.data(), int(graphicData.size()), facts);

  int64_t pos = 0;
  int64_t nextNew = 0;
  for (int64_t a = 0; a < facts.Animations; ++a) {
    const uint8_t* rec = animeIndex.data() + a * AnimeInfoRecord::Size;
    // pos is where the previous animation's last frame ended, so this catches both gaps and
    // overlaps.
    if (AnimeInfoRecord::DataAddress(rec) != uint64_t(pos)) {
      return At("animation not right after the one before", a);
    }
    const int actions = AnimeInfoRecord::ActionCount(rec);
    facts.EmptyAnimations += actions == 0;
    facts.ActionCountNoise +=
        GetU16(rec + AnimeInfoRecord::ActionCountOffset + 2) != 0;
    CountFree(rec, 4, facts);
    for (int b = 0; b < actions; ++b, ++facts.Actions) {
      // The header must lie inside the file before its frame count can be read.
      if (pos + ActionHeader::Size > aSize) return At("action past end", a);
      const uint8_t* header = animeData.data() + pos;
      const int32_t frameCount = ActionHeader::FrameCount(header);
      facts.ZeroFrameActions += frameCount == 0;
      facts.NegativeFrameActions += frameCount < 0;
      CountFree(header, 8, facts);
      CountFree(header + 12, 8, facts);
      if (pos + ActionBlockSize(frameCount) > aSize) {
        return At("frames past end in animation", a);
      }
      pos += ActionHeader::Size;
      // Runs zero times for a negative count, so such an action takes up its header alone.
      for (int32_t f = 0; f < frameCount; ++f, ++facts.Frames) {
        const uint8_t* frame = animeData.data() + pos;
        const int64_t g = FrameRecord::GraphicNumber(frame);
        CountFree(frame + 4, 6, facts);
        pos += FrameRecord::Size;
        // nextNew is the lowest graphic not yet named. With nextNew at 100, frame graphic 99 is a
        // repeat, 100 is new and moves it to 101, and 101 is an error.
        if (g < nextNew) {
          ++facts.RepeatedFrames;
          // With nextNew at 100, graphic 35 is 65 back and counts as far; graphic 36 is 64 back
          // and does not.
          if (nextNew - g > 64) ++facts.FarRepeats;
        } else if (g == nextNew && g < facts.Graphics) {
          ++nextNew;
        } else {
          return At("frame skips ahead or past the graphic index, animation",
                    a);
        }
      }
    }
  }
  if (pos != aSize) return "animation data file holds bytes no action reaches";
  // nextNew rises by one per new graphic and stops at the graphic count, so equality means that
  // each was named.
  if (nextNew != facts.Graphics) return "some graphic is named by no frame";
  return "";
}
