/*
 * Gives the panel a window class of its own and paints its bevel. CreateWindowIn passes the object
 * along with the new window, WndProc stores that pointer in the window on WM_NCCREATE, and
 * WM_PAINT finds the object through it.
 */
#include "platform/ui/Panel.h"

#include "platform/ui/Dpi.h"

namespace {
const wchar_t kPanelClass[] = L"GUPanel";
}

void TPanel::Load(const LayoutNode& node, const TFont& parentFont) {
  TControl::Load(node, parentFont);
  // Any value but "lowered" makes the panel raised; without the property it stays lowered.
  if (node.Has("Bevel")) Lowered_ = node.Text("Bevel") == "lowered";
}

HWND TPanel::CreateWindowIn(HWND parent) {
  RegisterOwnClass(kPanelClass, WndProc);
  return CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                         parent, nullptr, GetModuleHandleW(nullptr), this);
}

void TPanel::PaintBevel(HWND window, HDC dc) const {
  // One pixel at 96 DPI, scaled, so that the rule keeps its two clean lines.
  const int bevelWidth = Scale(1, Dpi_) > 1 ? Scale(1, Dpi_) : 1;
  RECT r;
  GetClientRect(window, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  HBRUSH topLeft =
      GetSysColorBrush(Lowered_ ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
  HBRUSH bottomRight =
      GetSysColorBrush(Lowered_ ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
  // Each round draws a ring one pixel wide and shrinks the rectangle by it, so a bevel of 2 is two
  // nested rings; a panel too small for the next ring ends the loop early.
  for (int i = 0; i < bevelWidth; ++i) {
    // Top and left first; bottom and right drawn over their ends.
    RECT top = {r.left, r.top, r.right, r.top + 1};
    RECT left = {r.left, r.top, r.left + 1, r.bottom};
    RECT bottom = {r.left, r.bottom - 1, r.right, r.bottom};
    RECT right = {r.right - 1, r.top, r.right, r.bottom};
    FillRect(dc, &top, topLeft);
    FillRect(dc, &left, topLeft);
    FillRect(dc, &bottom, bottomRight);
    FillRect(dc, &right, bottomRight);
    InflateRect(&r, -1, -1);
    if (r.right <= r.left || r.bottom <= r.top) break;
  }
}

LRESULT CALLBACK TPanel::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  // Still null for messages that come before WM_NCCREATE, hence the check before painting.
  auto* self =
      reinterpret_cast<TPanel*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_PAINT && self) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    self->PaintBevel(hwnd, dc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;  // clicks go to the form
  return DefWindowProcW(hwnd, msg, wp, lp);
}
