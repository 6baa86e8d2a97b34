// Writes one set of four archive files (an update set or the client
// archives) from a profile; internal to the sample generator.
#pragma once

#include <cstdint>

#include "tools/Random.h"
#include "tools/SampleSet.h"

struct ArchiveProfile {
  TSide Side = TSide::Update;  // which four files it writes
  // Stop at exactly FrameTarget frames, or, when it is negative, once
  // GraphicTarget graphics exist.
  int64_t FrameTarget = -1;
  int64_t GraphicTarget = 0;
  int MinActions = 1, MaxActions = 1;
  int MinFrames = 1, MaxFrames = 1;
  int MinGraphicBytes = 0, MaxGraphicBytes = 0;
  bool FarRepeat = false;  // repeats reach uniformly anywhere back
  // SampleRandom::Threshold values.
  uint64_t Repeat = 0, EmptyAction = 0, EmptyAnimation = 0,
           ActionCountNoise = 0, GraphicNumberNoise = 0, ZeroLength = 0;
};

SampleSetStats WriteArchiveSet(const ArchiveProfile& profile,
                               SampleRandom& random, SampleSink& sink);
