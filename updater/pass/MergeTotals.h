// What a pass reports: its progress as it goes, its totals at the end.
#pragma once

#include <cstdint>
#include <functional>

#include "updater/archive/Archives.h"

// Receives the percentage (0-100, never falling, last 100) after each
// animation.
using TProgressEvent = std::function<void(int32_t percent)>;

// What one pass appends (or, for a check, would append).
struct MergeTotals {
  int64_t Animations = 0;
  int64_t Actions = 0;
  int64_t Frames = 0;
  int64_t Graphics = 0;
  // Bytes appended to each client archive, and their sizes at the start.
  FourSizes Appended, Start;

  // The pass left the archives at end: what it appended to each.
  void EndedAt(const FourSizes& end) {
    for (TArchive k : kArchives) Appended[k] = end[k] - Start[k];
  }
};
