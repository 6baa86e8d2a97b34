// The merge written the plain way, one seek, read or write per field, in
// the order the fields are met. Tests hold the tool's buffered pass to its
// bytes and its progress reports.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Stream.h"
#include "updater/Paths.h"

// Opens the eight files, merges and closes them. On any failure the client
// archives are cut back to their sizes at the start and the error is raised.
void ReferenceMerge(TFileSystem& fs, const UpdatePaths& paths,
                    std::vector<int32_t>* progress);
