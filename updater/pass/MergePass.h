// One pass over the update set: its readers, what it appends to (the
// client archives' writers for a merge, counters for a check), and the walk
// that copies every animation from the one to the other.
#pragma once

#include <atomic>
#include <exception>
#include <memory>

#include "platform/FileMapping.h"
#include "updater/archive/ClientArchives.h"
#include "updater/archive/Paths.h"
#include "updater/archive/UpdateReader.h"
#include "updater/check/TornTail.h"
#include "updater/pass/CountingArchive.h"
#include "updater/pass/GraphicWriter.h"
#include "updater/pass/MergeTotals.h"
#include "updater/pass/PassBuffers.h"

// Raises EInterrupted once *stop is true (stop may be null).
void StopIfAsked(const std::atomic<bool>* stop);

// The update set as a pass reads it: the three indexes through read-ahead
// windows, the graphic data by address. Graphics used again are read out
// of order: through mappings, so that each costs a copy rather than a
// system call.
class UpdateSetInput {
 public:
  // mapGraphics: map the graphic data too (a check reads none of it).
  UpdateSetInput(const PerArchive<TStream*>& files, const PassBuffers& buffers,
                 bool mapGraphics);

  // Declared in the order they are set up.
  UpdateReader Animeinfo, Anime;
  std::unique_ptr<TFileMapping> GraphicinfoMapping, GraphicMapping;
  UpdateReader Graphicinfo;
  TStream& Graphic;
  const int64_t GraphicSize;
};

// The client archives as a merge appends to them. Each writer drains after
// the one it points into (see ArchiveWriter.h).
class ClientWriters {
 public:
  // Appending begins after the whole records of torn indexes.
  ClientWriters(const ClientArchives& files, const UpdatePaths& paths,
                UpdateSetInput& in, const PassBuffers& buffers,
                const ClientTails& tails);
  // Waits for a write still under way beside the pass.
  ~ClientWriters();
  ClientWriters(const ClientWriters&) = delete;
  ClientWriters& operator=(const ClientWriters&) = delete;

  // Bottom up, each level durable before the level that points at it. Once
  // the animation index is on disk the merge stands, so a stop request is
  // heeded only before that.
  void Commit(const std::atomic<bool>* stop);
  // Cuts every archive back to its start, top down; cause: the error that
  // stopped the pass. Raises NotRestored, with it, when an archive could
  // not be cut.
  void RollBack(const std::exception_ptr& cause);

  ArchiveWriter& operator[](TArchive archive);
  const ArchiveWriter& operator[](TArchive archive) const;

 private:
  // Where the graphic data's writes go on while the pass reads on; first,
  // so that it outlives the writers.
  TJobThread Behind_;

 public:
  // Bottom up: each points into the one before it.
  GraphicWriter Graphic;
  ArchiveWriter Graphicinfo, Anime, Animeinfo;
};

// The client archives as a check counts them, from given sizes.
class ClientCounters {
 public:
  ClientCounters(const UpdatePaths& paths, const FourSizes& start);

  const CountingArchive& operator[](TArchive archive) const;

  CountingArchive Graphic, Graphicinfo, Anime, Animeinfo;
};

// Walks every animation of the update set (indexSize bytes of its index)
// into out, from its record firstRecord on (the others merged already),
// reporting progress after each, counting into totals (whose start sizes
// the caller sets). A record of the update set that names bytes its file
// does not hold raises EUpdateSetError with the walk's place. Out is
// ClientWriters or ClientCounters.
template <typename Out>
void WalkUpdateSet(UpdateSetInput& in, Out& out, int64_t indexSize,
                   const UpdatePaths& paths, const TProgressEvent& OnProgress,
                   const std::atomic<bool>* stop, MergeTotals& totals,
                   int64_t firstRecord = 0);

// The four archives' sizes now, and where each began.
template <typename Out>
FourSizes SizesOf(const Out& out) {
  FourSizes s;
  for (TArchive k : kArchives) s[k] = out[k].Size();
  return s;
}
template <typename Out>
FourSizes StartSizesOf(const Out& out) {
  FourSizes s;
  for (TArchive k : kArchives) s[k] = out[k].StartSize();
  return s;
}
