// An independent walk of one generated archive set, written from the record
// layouts rather than from the generator, for the sample tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/Bytes.h"

struct ArchiveFacts {
  int64_t Animations = 0, Actions = 0, Frames = 0, RepeatedFrames = 0;
  // Repeats of a graphic more than 64 new graphics back.
  int64_t FarRepeats = 0;
  int64_t Graphics = 0;  // whole GraphicInfoRecords in the index
  int64_t EmptyAnimations = 0, ZeroFrameActions = 0, NegativeFrameActions = 0;
  int64_t ActionCountNoise = 0;    // bytes 10-11 nonzero
  int64_t GraphicNumberNoise = 0;  // bytes 0-3 differ from the position
  int64_t ZeroLengthGraphics = 0;
  int64_t StaleAddresses = 0;  // of graphics without bytes, not where they'd go
  int64_t IndexRemainder = 0;  // stray bytes after the last AnimeInfoRecord
  // Bytes the merge does not interpret, and how many of them are zero.
  int64_t FreeBytes = 0, FreeZeroBytes = 0;
};

// Returns "" when the set is laid out as a fresh extraction is: animations
// back to back in the data file with every byte reached, frames naming
// graphics in increasing order (or an earlier one again), every graphic
// named and its bytes inside the graphic data file in index order.
// Otherwise describes the first violation.
std::string CheckArchiveSet(const Bytes& animeIndex, const Bytes& animeData,
                            const Bytes& graphicIndex, const Bytes& graphicData,
                            ArchiveFacts& facts);
