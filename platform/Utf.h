// Conversions between the UTF-8 strings the tool keeps and the UTF-16
// strings of the Windows W functions (Windows only).
//
// A Windows file name may hold a surrogate without its pair, which UTF-8
// cannot carry. Such a surrogate travels in its three-byte form (as WTF-8
// does), so that a path given on the command line in UTF-16 reaches
// CreateFileW as it was given, and an error message names it as it is.
#pragma once

#include <string>

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
