/*
 * Measures and draws a one-line text. Load puts an empty rectangle at the layout's position, Place
 * stretches it to the caption's size, and Paint fills it and draws into it, so a changed caption
 * needs Place again before it fits.
 */
#include "platform/ui/Label.h"

#include "platform/Utf.h"
#include "platform/ui/Dpi.h"

void TLabel::Load(const LayoutNode& node, const TFont& parentFont) {
  TControl::Load(node, parentFont);
  int left = node.Int("At", 0), top = node.Int("At", 1);
  DesignBounds = RECT{left, top, left, top};
  Caption = Utf8ToWide(node.Text("Caption"));
}

void TLabel::Place(int dpi) {
  TControl::Place(dpi);
  // The width follows the text in the scaled font; the height is one line.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontHandle_.Get());
  SIZE size = {};
  GetTextExtentPoint32W(dc, Caption.c_str(), int(Caption.size()), &size);
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  // The font goes out of the device context before that is released, as GDI requires.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  Bounds.right = Bounds.left + size.cx;
  Bounds.bottom = Bounds.top + tm.tmHeight;
}

void TLabel::Paint(HDC dc) {
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  FillRect(dc, &Bounds, face);
  HGDIOBJ old = SelectObject(dc, FontHandle_.Get());
  SetBkMode(dc, TRANSPARENT);
  RECT r = Bounds;
  const UINT flags = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
  DrawCaption(dc, Caption, r, flags, Enabled_, Font_.Color);
  SelectObject(dc, old);
}
