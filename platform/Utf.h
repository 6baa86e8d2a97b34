// Conversions between the UTF-8 strings the tool keeps and the UTF-16
// strings of the Windows W functions.
#pragma once

#include <string>

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
