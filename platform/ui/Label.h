// A one-line text that sizes itself to its text. Opaque, left-aligned; when
// disabled its text is drawn etched (highlight offset, shadow in place).
#pragma once

#include <string>

#include "platform/ui/Control.h"

class TLabel : public TControl {
 public:
  static constexpr const char* ClassName = "TLabel";

  std::wstring Caption;

  void Load(const LayoutNode& node, const TFont& parentFont) override;
  void Place(int dpi) override;
  void Paint(HDC dc) override;
};
