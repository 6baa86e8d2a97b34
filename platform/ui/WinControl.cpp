/*
 * Creates the control's child window and moves it with the control; before creation Place moves no
 * window.
 */
#include "platform/ui/WinControl.h"

void TWinControl::CreateHandle(HWND parent) {
  Handle_ = CreateWindowIn(parent);
}

void TWinControl::Place(int dpi) {
  TControl::Place(dpi);
  if (Handle_)
    MoveWindow(Handle_, Bounds.left, Bounds.top, Bounds.right - Bounds.left,
               Bounds.bottom - Bounds.top, TRUE);
}
