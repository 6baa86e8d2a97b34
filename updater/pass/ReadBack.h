// A merge read back out of the client archives as an update set of its own.
//
// A merge appends one animation at a time: its index record, its action
// blocks, one graphic record per frame and that graphic's bytes, each level
// in order. So the bytes a merge added are a region of each archive that
// points only into itself: its animation records at its own action blocks,
// its frames at its own graphic records, those at its own graphic bytes.
// Read back with every address and number made relative to the region
// (rebased to 0), they are a set whose merge from any start sizes gives
// those bytes again, moved there: byte for byte what merging the original
// set there would have given.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "updater/archive/Archives.h"
#include "updater/archive/ClientArchives.h"
#include "updater/archive/Paths.h"

// What was read back: the set's four file sizes and its animations.
struct ReadBackTotals {
  FourSizes Files;
  int64_t Animations = 0, Frames = 0;
};

// Reads the region [start, end) of each client archive and writes it, as a
// set, to the four streams of out (empty, at position 0), in the archives'
// order (Ainfo, A, Ginfo, G). Each region must be what one merge leaves:
// every animation record points at the action blocks that follow the
// previous animation's, every frame at the next graphic record, every
// graphic record carries its own number and points at the bytes that
// follow the previous graphic's, and the four end where the last of each
// ends. Else it raises EUpdateError(ReadBackNotAMerge) naming the archive
// and where, having written part of the set (the caller deletes it). Reads
// and writes through buffers of a fixed size: memory does not grow with the
// region. Looks at *stop (may be null) between pieces and raises
// EInterrupted once it is true. The streams are not flushed.
ReadBackTotals ReadBackSet(const ClientArchives& client,
                           const UpdatePaths& paths, const FourSizes& start,
                           const FourSizes& end,
                           const PerArchive<TStream*>& out,
                           const std::atomic<bool>* stop = nullptr);
