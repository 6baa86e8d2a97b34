// A plain panel, here used as an etched rule: its lowered outer bevel draws
// the top and left edges dark and the bottom and right edges light.
#pragma once

#include "platform/ui/WinControl.h"

class TPanel : public TWinControl {
 public:
  static constexpr const char* ClassName = "TPanel";

  void Load(const LayoutNode& node, const TFont& parentFont) override;

 protected:
  HWND CreateWindowIn(HWND parent) override;

 private:
  static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
  void PaintBevel(HWND window, HDC dc) const;

  bool Lowered_ = true;
};
