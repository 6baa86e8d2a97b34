// The merge written the plain way: the steps of the pass one by one, each
// field read, appended or rewritten with its own seek, read or write, in
// the order the pass meets it, on streams whose positions move as the steps
// say. Tests hold the tool's buffered pass to its bytes and its progress
// reports. It is written from the steps, not from the tool's code, so that
// a misreading in one shows as a difference.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Stream.h"
#include "updater/archive/Paths.h"

// Opens the eight files, merges and closes them. On any failure the client
// archives are cut back to their sizes at the start and the error is raised.
void ReferenceMerge(TFileSystem& fs, const UpdatePaths& paths,
                    std::vector<int32_t>* progress);

// What a merge does first to a client index that a cut write left torn:
// when fewer bytes than one record follow its whole records and the last
// whole record is sound (or there is none), those bytes are cut off; when
// either index ends torn after a damaged record, neither is touched.
// Returns how many indexes it cut.
int ReferenceRepair(TFileSystem& fs, const UpdatePaths& paths);
