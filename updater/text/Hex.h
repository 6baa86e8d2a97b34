// Lower-case hexadecimal, zero-padded to a fixed number of digits: the
// history's hashes and checks (sixteen digits), the SHA-256 sums (eight a
// word).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Appends value as `digits` hexadecimal digits (at most sixteen, and at
// least as many as value has).
// Nothing is allocated when out has the room: a merge writes its history
// lines into a string kept from one line to the next.
void AppendHex(std::string& out, uint64_t value, size_t digits);

// Sixteen lower-case hexadecimal digits.
std::string Hex64(uint64_t value);
// False unless text is exactly sixteen lower-case hexadecimal digits.
bool ParseHex64(const char* text, size_t length, uint64_t* value);
