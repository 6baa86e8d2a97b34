// Memory of this process, in bytes (0 if unknown). Private memory is what
// the process alone holds (its heap, stacks, buffers); resident memory also
// counts pages of mapped files, which the system may drop at any time.
#pragma once

#include <cstdint>

int64_t PeakResidentBytes();
// Private memory now.
int64_t PrivateBytes();
// The high-water mark of private memory, where the system keeps one; 0
// elsewhere (callers sample PrivateBytes instead).
int64_t PeakPrivateBytes();
