#include "platform/ui/ProgressBar.h"

#include <commctrl.h>

namespace {

const wchar_t kOriginalProc[] = L"GUProgressOriginalProc";

// The classic segmented bar: a sunken edge, then blocks in the selection
// colour, two thirds as wide as the bar is high, two pixels apart.
void PaintSegments(HWND w, HDC dc, WNDPROC original) {
  RECT r;
  GetClientRect(w, &r);
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  InflateRect(&r, -1, -1);
  PBRANGE range;
  CallWindowProcW(original, w, PBM_GETRANGE, FALSE, LPARAM(&range));
  const int position = int(CallWindowProcW(original, w, PBM_GETPOS, 0, 0));
  const int span = range.iHigh - range.iLow;
  if (span <= 0 || r.right <= r.left) return;
  const int done = position <= range.iLow ? 0
                   : position >= range.iHigh
                       ? int(r.right - r.left)
                       : MulDiv(position - range.iLow, r.right - r.left, span);
  const int block =
      (r.bottom - r.top) * 2 / 3 > 1 ? (r.bottom - r.top) * 2 / 3 : 1;
  HBRUSH fill = GetSysColorBrush(COLOR_HIGHLIGHT);
  for (int x = r.left; x < r.left + done; x += block + 2) {
    RECT b = {x, r.top, x + block < r.right ? x + block : r.right, r.bottom};
    FillRect(dc, &b, fill);
  }
}

LRESULT CALLBACK PaintProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto original = reinterpret_cast<WNDPROC>(GetPropW(w, kOriginalProc));
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      PaintSegments(w, dc, original);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintSegments(w, reinterpret_cast<HDC>(wp), original);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      RemovePropW(w, kOriginalProc);
      break;
  }
  return CallWindowProcW(original, w, msg, wp, lp);
}

}  // namespace

void TProgressBar::Load(const LayoutNode& node, const TFont& parentFont) {
  TControl::Load(node, parentFont);
  if (node.Has("Range")) {
    Min_ = node.Int("Range", 0);
    Max_ = node.Int("Range", 1);
  }
  if (node.Has("Value")) Position_ = node.Int("Value");
}

HWND TProgressBar::CreateWindowIn(HWND parent) {
  INITCOMMONCONTROLSEX icc = {};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_PROGRESS_CLASS;
  InitCommonControlsEx(&icc);
  // No PBS_SMOOTH: the bar fills in segments. No WS_TABSTOP: never focused.
  HWND bar =
      CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0,
                      0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Painted here in segments, whatever visual style the system would give
  // the control; everything else (range, position) stays the control's own.
  SetPropW(bar, kOriginalProc,
           reinterpret_cast<HANDLE>(SetWindowLongPtrW(
               bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PaintProc))));
  SendMessageW(bar, PBM_SETRANGE32, WPARAM(Min_), LPARAM(Max_));
  SendMessageW(bar, PBM_SETPOS, WPARAM(Position_), 0);
  return bar;
}

void TProgressBar::SetPosition(int position) {
  Position_ = position;
  if (!Handle()) return;
  SendMessageW(Handle(), PBM_SETPOS, WPARAM(position), 0);
  UpdateWindow(Handle());
}
