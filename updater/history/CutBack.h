// Cutting the four client archives back to earlier sizes: how a pass cut
// short is undone before its set is merged again, and how an undo removes
// a merge.
#pragma once

#include <functional>

#include "platform/Stream.h"
#include "updater/archive/ClientArchives.h"
#include "updater/history/HistoryLine.h"

FourSizes SizesOf(const ClientArchives& archives);

// Top down (the animation index first), each cut flushed before the next,
// so that at every moment each record on disk points only at data that is
// there. An archive already at its size is not touched. Throws the write
// error of the first cut that fails. between, when given, runs after each
// cut but the last (it may throw to stop there).
void CutBack(const ClientArchives& archives, const FourSizes& to,
             const std::function<void()>& between = nullptr);
