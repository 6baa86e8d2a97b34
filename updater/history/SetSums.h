// The content sums of the update set's four files (XXH3), taken beside the
// pass rather than before it: they only ever prove what is left of the set
// after its merge ends, so they are needed with the end line, not before
// the first byte is appended. Each file is read front to back on a thread
// of its own, with positioned reads that touch neither the pass's streams
// nor its views (see TFileMapping::ReadAside); the pass's own reads have
// usually brought the pages into the system's cache already. A file that
// offers no such reader is summed at once, on the caller's thread, before
// the pass moves its stream.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "platform/FileMapping.h"
#include "platform/Stream.h"
#include "platform/Worker.h"
#include "updater/archive/Archives.h"
#include "updater/history/HistoryLine.h"

class SetSums {
 public:
  // The first sizes[k] bytes of each of files. One at a time (their buffers
  // are static, as the pass's are). Throws what reading a file summed at
  // once raises.
  SetSums(const PerArchive<TStream*>& files, const FourSizes& sizes);
  // Stops the thread, if still running, and waits for it.
  ~SetSums();
  SetSums(const SetSums&) = delete;
  SetSums& operator=(const SetSums&) = delete;

  // Waits for the sums and puts them into set (HasContent, Sum, Content);
  // false, set left alone, when a file could not be read (the merge then
  // records none: nothing left of the set is proven its, and it stays).
  bool Take(SetIdentity* set);

 private:
  void SumAside();

  PerArchive<TStream*> Files_;
  FourSizes Sizes_;
  PerArchive<std::unique_ptr<TFileMapping>> Readers_;
  PerArchive<uint64_t> Sums_;
  PerArchive<bool> Summed_;
  std::atomic<bool> Stop_{false};
  std::optional<TWorker> Worker_;
};
