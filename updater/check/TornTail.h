// A write cut short by a kill or a power failure can leave a client index
// ending in fewer bytes than one record. Those bytes were never a record:
// the game counts whole records only. When the last whole record before
// them is sound, they are what a cut write left, and the next merge cuts
// them off before it appends (its records must start on a record boundary
// to be numbered by their position). An index whose last whole record is
// unsound is damaged, not torn, and is refused.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Stream.h"
#include "updater/archive/ClientArchives.h"

struct TornTail {
  std::string Path;    // the client index
  int64_t Size = 0;    // its size as found
  int64_t Whole = 0;   // the bytes of its whole records
  bool Sound = false;  // the last whole record is sound (or there is none)
  int64_t Extra() const { return Size - Whole; }
  bool Torn() const { return Size != Whole; }
};

// The tails of the two client indexes, reading the four client archives.
struct ClientTails {
  TornTail Animeinfo, Graphicinfo;
};
ClientTails FindTornTails(const ClientArchives& archives);
