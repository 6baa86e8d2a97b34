// Generated update sets and client folders as in-memory file sets.
#pragma once

#include "tests/support/Fixture.h"
#include "tools/SampleSet.h"
#include "updater/Updater.h"

// The eight files that the sample generator writes for these options.
FileSet GeneratedSet(const SampleOptions& options);

// Buffers and windows small enough that a set of a few thousand frames
// reloads every window and drains every buffer many times, so that
// failures and interrupts fall between drains.
MergeBufferSizes SmallMergeBuffers();
