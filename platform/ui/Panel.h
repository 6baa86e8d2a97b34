// A plain panel, here used as an etched rule: its lowered outer bevel draws
// the top and left edges dark and the bottom and right edges light.
#pragma once

#include "platform/ui/Control.h"

class TPanel : public TControl {
 public:
  static constexpr const char* ClassName = "TPanel";

  void Load(const LayoutNode& node, const TFont& parentFont) override;
  void CreateHandle(HWND parent) override;
  void Place(int dpi) override;
  bool Windowless() const override { return false; }
  HWND Handle() const { return Handle_; }

 private:
  static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
  void PaintBevel(HDC dc);

  HWND Handle_ = nullptr;
  bool Lowered_ = true;
  int BevelWidth_ = 1;
};
