// Screen resolution: the layout is designed at 96 pixels per inch and scaled
// to the window's DPI, so text stays sharp at 125 % and 150 %.
#pragma once

#include <windows.h>

const int kDesignDpi = 96;

// Makes the process DPI aware (per monitor where the system offers it) when
// the manifest has not already done so.
void EnableDpiAwareness();
// DPI of the monitor the window is on (the system DPI on older systems).
int WindowDpi(HWND window);
// Design pixels to device pixels.
inline int Scale(int value, int dpi) { return MulDiv(value, dpi, kDesignDpi); }
// AdjustWindowRectEx at the given DPI.
void AdjustWindowRectDpi(RECT* rect, DWORD style, DWORD exStyle, int dpi);
