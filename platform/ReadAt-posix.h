// A positioned read taken to its end, for the POSIX backends that read
// bytes at given places of an open file (the ring's fallback, the
// mapping's reads beside the pass).
#pragma once

#include <cstddef>
#include <cstdint>

// Reads n bytes at pos whole; false when the file ends first (*error 0) or
// the read fails (*error the system's code, errno).
bool ReadWholeAt(int fd, void* buffer, size_t n, int64_t pos, long* error);
