/*
 * Draws a push button and turns mouse events into clicks. MouseDown starts tracking, MouseMove
 * shows the button pressed only while the pointer is over it, and MouseUp ends tracking and fires
 * OnClick if the release was inside.
 */
#include "platform/ui/SpeedButton.h"

#include "platform/Utf.h"
#include "platform/ui/Form.h"

void TSpeedButton::Load(const LayoutNode& node, const TFont& parentFont) {
  TControl::Load(node, parentFont);
  Caption = Utf8ToWide(node.Text("Caption"));
  OnClick = Owner->Event(node, "OnClick");
}

void TSpeedButton::Paint(HDC dc) {
  RECT r = Bounds;
  DrawFrameControl(dc, &r, DFC_BUTTON,
                   DFCS_BUTTONPUSH | DFCS_ADJUSTRECT |
                       (Down_ && Enabled_ ? DFCS_PUSHED : 0));
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // The caption moves one pixel right and down with the pressed face.
  if (Down_ && Enabled_) OffsetRect(&r, 1, 1);
  HGDIOBJ old = SelectObject(dc, FontHandle_.Get());
  SetBkMode(dc, TRANSPARENT);
  const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  DrawCaption(dc, Caption, r, flags, Enabled_, GetSysColor(COLOR_BTNTEXT));
  SelectObject(dc, old);
}

void TSpeedButton::SetDown(bool down) {
  if (Down_ == down) return;
  Down_ = down;
  Repaint();
}

void TSpeedButton::MouseDown(POINT) {
  if (!Enabled_) return;
  Tracking_ = true;
  SetDown(true);
}

void TSpeedButton::MouseMove(POINT pt) {
  if (Tracking_) SetDown(PtInRect(&Bounds, pt) != FALSE);
}

void TSpeedButton::MouseUp(POINT pt) {
  if (!Tracking_) return;
  Tracking_ = false;
  bool inside = PtInRect(&Bounds, pt) != FALSE;
  SetDown(false);
  // The handler runs last, when the button is already released and no longer tracking, whatever
  // the handler then does.
  if (inside && Enabled_ && OnClick) OnClick();
}
