#include "platform/ui/ProgressBar.h"

#include <commctrl.h>

void TProgressBar::Load(const LayoutNode& node, const TFont& parentFont) {
  TControl::Load(node, parentFont);
  DesignBounds = DesignRect(node);
  if (node.Has("Range")) {
    Min_ = node.Int("Range", 0);
    Max_ = node.Int("Range", 1);
  }
  if (node.Has("Value")) Position_ = node.Int("Value");
}

void TProgressBar::CreateHandle(HWND parent) {
  INITCOMMONCONTROLSEX icc = {};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_PROGRESS_CLASS;
  InitCommonControlsEx(&icc);
  // No PBS_SMOOTH: the bar fills in segments. No WS_TABSTOP: never focused.
  Handle_ =
      CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0,
                      0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Drawn without visual styles: a themed bar fills smoothly, the classic
  // one in segments.
  using SetTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  if (HMODULE uxtheme = LoadLibraryW(L"uxtheme.dll")) {
    auto set = reinterpret_cast<SetTheme>(
        reinterpret_cast<void*>(GetProcAddress(uxtheme, "SetWindowTheme")));
    if (set) set(Handle_, L"", L"");
  }
  SendMessageW(Handle_, PBM_SETRANGE32, WPARAM(Min_), LPARAM(Max_));
  SendMessageW(Handle_, PBM_SETPOS, WPARAM(Position_), 0);
}

void TProgressBar::Place(int dpi) {
  TControl::Place(dpi);
  if (Handle_)
    MoveWindow(Handle_, Bounds.left, Bounds.top, Bounds.right - Bounds.left,
               Bounds.bottom - Bounds.top, TRUE);
}

void TProgressBar::SetPosition(int position) {
  Position_ = position;
  if (!Handle_) return;
  SendMessageW(Handle_, PBM_SETPOS, WPARAM(position), 0);
  UpdateWindow(Handle_);
}
