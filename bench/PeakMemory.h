// Peak resident memory of this process so far, in bytes (0 if unknown).
#pragma once

#include <cstdint>

int64_t PeakResidentBytes();
