// What makes one record of a client archive sound: it points only at data
// that is there. Shared by the consistency check, by the merge's repair of
// a torn index tail and by the pass's check of the update set's graphics,
// so that all of them judge a range the same way.
#pragma once

#include <cstdint>

#include "updater/archive/UpdateReader.h"

// True when [address, address + length) lies inside a file of `size`
// bytes. A range of zero bytes is never out of bounds, whatever its
// address: nothing is read from it.
// Inline: the pass checks every frame's graphic with it.
inline bool RangeInside(int64_t address, int64_t length, int64_t size) {
  if (length == 0) return true;
  return address >= 0 && length > 0 && address <= size &&
         length <= size - address;
}

// A graphic record at `position`: its number is its position and its bytes
// lie inside the graphic data file.
bool GraphicRecordSound(const uint8_t* record, int64_t position,
                        int64_t graphicDataSize);

// An animation record: its action blocks lie wholly inside the animation
// data file and every frame names one of the `graphicCount` graphics.
bool AnimationRecordSound(const uint8_t* record, UpdateReader& animeData,
                          int64_t graphicCount);
