// A pass of the update set replayed from given start sizes, writing
// nothing: the merge's own writers, over streams that hold every write
// against what the client archive holds there and note every flush. A pass
// is fixed by its start sizes, its set and its buffers' sizes, so the
// replay meets every moment the pass met, and can tell whether the client
// archives are that pass cut at one of them.
//
// What a cut can leave:
// - A kill (or an interrupted run whose rollback was cut): every byte the
//   pass wrote is there as it wrote it, up to one moment of the pass (the
//   write under way in part); a rollback cuts the archives back from the
//   top, so some top ones may stand at their start instead.
// - A power cut: at the moment the power went, each archive holds the
//   pass's bytes up to its last flush, exactly, and anything (the pass's
//   bytes, lost, zeroed, garbled, torn) up to what the pass had written to
//   it; never more. The pass flushes each level before the level that
//   points at it writes, so a higher level's bytes, even garbled, mean the
//   lower ones are there by content.
// Anything else past the start is not the pass's: another program wrote it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Stream.h"
#include "updater/archive/ClientArchives.h"
#include "updater/archive/Paths.h"
#include "updater/pass/PassBuffers.h"

// How the client archives stand to a pass replayed from its start.
struct PassProof {
  FourSizes Start;
  // What the whole pass appends to each archive.
  FourSizes Appended;
  // Bytes past the start that are the pass's, counted from the start to
  // the first that differs or the archive's end.
  FourSizes Matched;
  // The archives are the pass stopped at one of its moments by a kill
  // (see above), or by a power cut.
  bool Killed = false;
  bool PowerCut = false;

  // Every byte the pass appends is there.
  bool Whole() const {
    for (TArchive k : kArchives)
      if (Matched[k] != Appended[k]) return false;
    return true;
  }
  // Some byte the pass wrote is there, by content.
  bool Found() const {
    for (TArchive k : kArchives)
      if (Matched[k] > 0) return true;
    return false;
  }
};

// The set's pass over records [firstRecord, indexSize / 12) of its index,
// from `start`, with append buffers of `sizes` (the pass's own, as its
// history recorded them), held against the client archives. The update
// files are read as a merge reads them (transfer: the buffer the graphic
// bytes go through); the client archives are read from each start up to
// their size now. Raises what the walk of the set raises (a damaged set, a
// failed read), and EInterrupted once *stop is true.
PassProof ReplayPass(const PerArchive<TStream*>& update, int64_t indexSize,
                     int64_t firstRecord, const ClientArchives& client,
                     const UpdatePaths& paths, const FourSizes& start,
                     const MergeBufferSizes& sizes, uint8_t* transfer,
                     size_t transferSize, const std::atomic<bool>* stop);
