// A client index may end in fewer bytes than one record past its last
// whole record: a write cut short by a kill or a power failure leaves
// them, and so may another program; nothing tells which. No reader reaches
// them: the game counts whole records only. When the last whole record
// before them is sound, the next merge cuts them off before it appends:
// appending after them would misalign every record it appends (numbered by
// their position), and refusing would leave the client unmergeable for
// bytes no reader sees; the cut takes less than one record, never one a
// reader could read, and is named (with its size) by a check and a verify
// first. An index whose last whole record is unsound is damaged, not
// torn, and is refused.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Stream.h"
#include "updater/archive/ClientArchives.h"
#include "updater/check/Findings.h"

// The tails of the two client indexes, reading the four client archives.
struct ClientTails {
  TornTail Animeinfo, Graphicinfo;
};
ClientTails FindTornTails(const ClientArchives& archives);
