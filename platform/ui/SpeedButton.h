// A windowless push button: raised face, centred caption, worked with the
// mouse only. It fires OnClick (the handler its layout names) when released
// over itself; disabled it draws greyed and ignores the mouse.
#pragma once

#include <string>

#include "platform/ui/Control.h"

class TSpeedButton : public TControl {
 public:
  static constexpr const char* ClassName = "TSpeedButton";

  std::wstring Caption;
  TNotifyEvent OnClick;

  void Load(const LayoutNode& node, const TFont& parentFont) override;
  void Paint(HDC dc) override;
  void MouseDown(POINT pt) override;
  void MouseMove(POINT pt) override;
  void MouseUp(POINT pt) override;

 private:
  void SetDown(bool down);

  bool Tracking_ = false;  // the left button went down on us
  bool Down_ = false;      // drawn pressed
};
