/*
 * Judges one index record at a time against the data it points to; the animation check also walks
 * the record's action blocks through the reader it is given.
 */
#include "updater/archive/RecordChecks.h"

#include "updater/archive/Records.h"

bool GraphicRecordSound(const uint8_t* record, int64_t position,
                        int64_t graphicDataSize) {
  return GraphicInfoRecord::GraphicNumber(record) == uint64_t(position) &&
         RangeInside(GraphicInfoRecord::DataAddress(record),
                     GraphicInfoRecord::DataLength(record), graphicDataSize);
}

bool AnimationRecordSound(const uint8_t* record, UpdateReader& anime,
                          int64_t graphicCount) {
  const int64_t size = anime.FileSize();
  int64_t address = AnimeInfoRecord::DataAddress(record);
  const unsigned actions = AnimeInfoRecord::ActionCount(record);
  // With no actions the loop is skipped and the record is sound, whatever its address.
  for (unsigned k = 0; k < actions; ++k) {
    if (!RangeInside(address, ActionHeader::Size, size)) return false;
    const int32_t frames =
        ActionHeader::FrameCount(anime.Fetch(address, ActionHeader::Size));
    // Tested before any frame is fetched, so a huge count fails at once; 3 frames need 20 + 3 * 10
    // = 50 bytes.
    if (!RangeInside(address, ActionBlockSize(frames), size)) return false;
    address += ActionHeader::Size;
    for (int32_t f = 0; f < frames; ++f, address += FrameRecord::Size)
      if (FrameRecord::GraphicNumber(anime.Fetch(address, FrameRecord::Size)) >=
          uint64_t(graphicCount))
        return false;
  }
  return true;
}
