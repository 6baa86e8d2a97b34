// Room for an object of the system's held in place inside one of ours (a
// lock, a signal, a ring): an alignment that every source file sees alike.
// The library's std::max_align_t is not one: with 32-bit MinGW it is 8 or 16
// by which header defined it first, and a class laid out two ways by two
// files breaks the program.
#pragma once

#include <cstddef>

constexpr size_t kInPlaceAlign = 8;
