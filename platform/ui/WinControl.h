// Base of the controls that own a child window of their form (the etched
// rule, the progress bar). The window is created once, with the form's, and
// follows the control's scaled rectangle whenever the form changes DPI.
#pragma once

#include "platform/ui/Control.h"

class TWinControl : public TControl {
 public:
  void CreateHandle(HWND parent) final;
  void Place(int dpi) final;
  bool Windowless() const final { return false; }
  HWND Handle() const { return Handle_; }

 protected:
  // Creates the control's child window of parent; Place sizes it.
  virtual HWND CreateWindowIn(HWND parent) = 0;

 private:
  HWND Handle_ = nullptr;
};
