// The program keeps its own texts in GBK (code page 936); the window system
// is handed UTF-16, so they display the same on every system locale.
#pragma once

#include <string>

std::wstring GbkToWide(const std::string& gbk);
