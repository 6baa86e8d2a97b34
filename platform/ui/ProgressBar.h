// The common-controls progress bar, segmented. A new position is drawn at
// once, so the bar moves while a handler keeps the message loop busy.
#pragma once

#include "platform/ui/Control.h"

class TProgressBar : public TControl {
 public:
  static constexpr const char* ClassName = "TProgressBar";

  void Load(const LayoutNode& node, const TFont& parentFont) override;
  void CreateHandle(HWND parent) override;
  void Place(int dpi) override;
  bool Windowless() const override { return false; }

  int Position() const { return Position_; }
  void SetPosition(int position);
  HWND Handle() const { return Handle_; }

 private:
  HWND Handle_ = nullptr;
  int Min_ = 0, Max_ = 100, Position_ = 0;
};
