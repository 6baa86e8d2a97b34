// The common-controls progress bar, segmented. A new position is drawn at
// once, so the bar moves while a handler keeps the message loop busy.
#pragma once

#include "platform/ui/WinControl.h"

class TProgressBar : public TWinControl {
 public:
  static constexpr const char* ClassName = "TProgressBar";

  void Load(const LayoutNode& node, const TFont& parentFont) override;

  void SetPosition(int position);

 protected:
  HWND CreateWindowIn(HWND parent) override;

 private:
  int Min_ = 0, Max_ = 100, Position_ = 0;
};
