// The floor a merge is measured against: a plain sequential copy that reads
// each update file once, front to back, and appends to its client archive as
// many bytes as the merge appends there, in 1 MiB blocks, through the same
// file layer. With `durable`, each client archive is flushed to the device at
// the end, as the merge does.
#pragma once

#include <cstdint>

#include "platform/Stream.h"
#include "updater/Updater.h"
#include "updater/archive/Paths.h"

void FloorCopy(TFileSystem& fs, const UpdatePaths& paths,
               const MergeTotals& appended, bool durable);
