// Synthetic client folders for the demo, the tests and the benchmark: a
// consistent set of client archives plus an update set to merge into them.
// Same options give the same bytes on every platform.
#pragma once

#include <array>
#include <cstdint>

#include "tools/SampleSink.h"

struct SampleOptions {
  uint64_t Seed = 1;
  int64_t Frames = 400;           // FrameRecords in the update set, exactly
  int64_t ClientGraphics = 2000;  // GraphicInfoRecords in the client index
  double RepeatFraction = 0.1;    // frames reusing an earlier GraphicNumber
  // Where a reused graphic comes from: mostly the last few animations (as
  // cycles of one animation), or, when set, uniformly anywhere back in the
  // set (as shadows and effects shared by a whole character pack).
  bool FarRepeat = false;
  int MinGraphicBytes = 256;  // DataLength range of a graphic
  int MaxGraphicBytes = 4096;

  // Shape of an animation: ActionCount and FrameCount ranges.
  int MinActions = 1, MaxActions = 16;
  int MinFrames = 1, MaxFrames = 12;

  // Edge cases in the update set, as shares (the client stays plain).
  double EmptyActionFraction = 0.02;         // FrameCount 0 or negative
  double EmptyAnimationFraction = 0.01;      // ActionCount 0
  double ActionCountNoiseFraction = 0.1;     // nonzero bytes 10-11
  double GraphicNumberNoiseFraction = 0.05;  // Ginfo bytes 0-3 != position
  double ZeroLengthFraction = 0.01;          // DataLength 0
  int AinfoRemainder = 0;  // 0-11 stray bytes after the update set's
                           // animation index
};

// Throws std::invalid_argument describing the first bad option.
void ValidateSampleOptions(const SampleOptions& options);

struct SampleSetStats {
  int64_t Animations = 0;
  int64_t Actions = 0;
  int64_t Frames = 0;
  int64_t RepeatedFrames = 0;  // frames naming a graphic seen before
  int64_t Graphics = 0;        // GraphicInfoRecords written
};

struct SampleStats {
  SampleSetStats Update, Client;
  std::array<uint64_t, kArchiveFileCount> Bytes{};  // by ArchiveFile::Index
};

// Validates the options, then streams all eight files into the sink.
// Throws std::length_error if a graphic data file would pass 4 GiB, which
// 32-bit DataAddress fields cannot reach.
SampleStats GenerateSample(const SampleOptions& options, SampleSink& sink);
