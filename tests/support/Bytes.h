// The contents of a file, in tests.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;
