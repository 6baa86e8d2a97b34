/*
 * Holds what controls have in common: reading their properties, scaling them and repainting them
 * through the form, plus helpers for window classes and captions. Load keeps the font and
 * rectangle in design units, and Place derives the GDI font and the device rectangle from those,
 * so it can run again for each new DPI without rounding errors adding up.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Dpi.h"
#include "platform/ui/Form.h"

namespace {

// "Bounds = left top width height" as a design rectangle.
RECT DesignRect(const LayoutNode& node) {
  int left = node.Int("Bounds", 0), top = node.Int("Bounds", 1);
  return RECT{left, top, left + node.Int("Bounds", 2),
              top + node.Int("Bounds", 3)};
}

}  // namespace

void TControl::Load(const LayoutNode& node, const TFont& parentFont) {
  Font_ = TFont::FromLayout(node, parentFont);
  if (node.Has("Enabled")) Enabled_ = node.Text("Enabled") != "false";
  if (node.Has("Bounds")) DesignBounds = DesignRect(node);
}

void TControl::Place(int dpi) {
  Dpi_ = dpi;
  FontHandle_.Reset(Font_.Create(dpi));
  // The edges are scaled rather than the width and height, so controls that touch in the design
  // still touch after rounding.
  Bounds =
      RECT{Scale(DesignBounds.left, dpi), Scale(DesignBounds.top, dpi),
           Scale(DesignBounds.right, dpi), Scale(DesignBounds.bottom, dpi)};
}

void TControl::SetEnabled(bool enabled) {
  if (Enabled_ == enabled) return;
  Enabled_ = enabled;
  Repaint();
}

void TControl::Repaint() {
  HWND form = Owner ? Owner->Handle() : nullptr;
  if (!form) return;
  InvalidateRect(form, &Bounds, TRUE);
  // InvalidateRect only marks the area; UpdateWindow has WM_PAINT delivered straight to the window
  // procedure, without waiting for the message loop.
  UpdateWindow(form);
}

void RegisterOwnClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  // A name already registered keeps its first window procedure, so each form can call this without
  // checking.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

void DrawCaption(HDC dc, const std::wstring& text, RECT r, UINT flags,
                 bool enabled, COLORREF color) {
  if (enabled) {
    SetTextColor(dc, color);
    DrawTextW(dc, text.c_str(), int(text.size()), &r, flags);
    return;
  }
  // The highlight copy goes first, because the shadow copy must lie on top where the two overlap.
  OffsetRect(&r, 1, 1);
  SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  DrawTextW(dc, text.c_str(), int(text.size()), &r, flags);
  OffsetRect(&r, -1, -1);
  SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
  DrawTextW(dc, text.c_str(), int(text.size()), &r, flags);
}
