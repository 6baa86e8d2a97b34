/*
 * Sets DPI awareness, reads a window's DPI and sizes window frames, each with a newer user32
 * function where there is one and an older call otherwise.
 */
#include "platform/ui/Dpi.h"

namespace {

// Newer user32 functions, looked up at run time so that the program still
// starts on systems without them.
template <typename F>
F User32(const char* name) {
  // Null when user32 lacks the function, which each caller tests before calling.
  return reinterpret_cast<F>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

void EnableDpiAwareness() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  // Success ends the function; a missing or failing call goes on to the older, system-wide
  // setting.
  if (auto set = User32<SetContext>("SetProcessDpiAwarenessContext")) {
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (set(reinterpret_cast<HANDLE>(intptr_t(-4)))) return;
  }
  using SetAware = BOOL(WINAPI*)();
  if (auto set = User32<SetAware>("SetProcessDPIAware")) set();
}

int WindowDpi(HWND window) {
  using GetDpi = UINT(WINAPI*)(HWND);
  static GetDpi get = User32<GetDpi>("GetDpiForWindow");
  if (get && window) {
    if (UINT dpi = get(window)) return int(dpi);
  }
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : kDesignDpi;
}

void AdjustWindowRectDpi(RECT* rect, DWORD style, DWORD exStyle, int dpi) {
  using Adjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static Adjust adjust = User32<Adjust>("AdjustWindowRectExForDpi");
  // A failed call falls back just like a missing function. FALSE: the window has no menu.
  if (adjust && adjust(rect, style, FALSE, exStyle, UINT(dpi))) return;
  AdjustWindowRectEx(rect, style, FALSE, exStyle);
}
