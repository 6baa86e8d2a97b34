// A font as a layout gives it ("宋体" -12 GB2312_CHARSET bold clRed), made
// into a GDI font at a given DPI.
#pragma once

#include <windows.h>

#include <string>

#include "platform/ui/Layout.h"

// Colours as layouts name them: a system colour or a fixed one.
COLORREF ColorByName(const std::string& name, int line);

struct TFont {
  std::wstring Face = L"宋体";
  int Height = -12;  // negative: character height in design pixels
  BYTE Charset = DEFAULT_CHARSET;
  bool Bold = false;
  COLORREF Color = GetSysColor(COLOR_WINDOWTEXT);

  // Reads "Font = face height charset [bold] [colour]".
  static TFont FromLayout(const LayoutNode& node, const TFont& inherited);
  HFONT Create(int dpi) const;
};

// Owns one GDI font.
class TFontHandle {
 public:
  TFontHandle() = default;
  ~TFontHandle() { Reset(nullptr); }
  TFontHandle(const TFontHandle&) = delete;
  TFontHandle& operator=(const TFontHandle&) = delete;
  void Reset(HFONT font) {
    if (Font_) DeleteObject(Font_);
    Font_ = font;
  }
  HFONT Get() const { return Font_; }

 private:
  HFONT Font_ = nullptr;
};
