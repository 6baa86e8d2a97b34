// Generated update sets and client folders as in-memory file sets.
#pragma once

#include "tests/support/Fixture.h"
#include "tools/SampleSet.h"

// The eight files that the sample generator writes for these options.
FileSet GeneratedSet(const SampleOptions& options);
