/*
 * Reads a layout's font entry into a TFont and makes a GDI font from it. A node without the entry
 * inherits the parent's font whole; one with it starts from TFont's defaults, so neither bold nor
 * colour carries over from the parent.
 */
#include "platform/ui/Font.h"

#include "platform/Utf.h"
#include "platform/ui/Dpi.h"

COLORREF ColorByName(const std::string& name, int line) {
  struct Named {
    const char* Name;
    int SysColor;  // -1: fixed colour
    COLORREF Fixed;
  };
  // The colours the layout uses.
  static const Named kColors[] = {
      {"clWindowText", COLOR_WINDOWTEXT, 0},
      {"clRed", -1, RGB(255, 0, 0)},
  };
  for (const Named& c : kColors)
    if (name == c.Name)
      return c.SysColor >= 0 ? GetSysColor(c.SysColor) : c.Fixed;
  throw ELayoutError(line, "unknown colour " + name);
}

TFont TFont::FromLayout(const LayoutNode& node, const TFont& inherited) {
  if (!node.Has("Font")) return inherited;
  const auto& t = node.Get("Font", 3);
  TFont f;
  f.Face = Utf8ToWide(t[0].Text);
  f.Height = node.Int("Font", 1);
  if (t[2].Text == "GB2312_CHARSET")
    f.Charset = GB2312_CHARSET;
  else if (t[2].Text == "DEFAULT_CHARSET")
    f.Charset = DEFAULT_CHARSET;
  else
    throw ELayoutError(node.Line, "unknown character set " + t[2].Text);
  // After the first three values the order is free: whatever is not "bold" must be a colour name,
  // or ColorByName throws.
  for (size_t i = 3; i < t.size(); ++i) {
    if (t[i].Text == "bold")
      f.Bold = true;
    else
      f.Color = ColorByName(t[i].Text, node.Line);
  }
  return f;
}

HFONT TFont::Create(int dpi) const {
  LOGFONTW lf = {};
  // Scaling keeps the sign, which marks a character height: -12 becomes -18 at 144 DPI.
  lf.lfHeight = Scale(Height, dpi);
  lf.lfWeight = Bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = Charset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  // Cuts a longer face name to fit and still ends it with a null.
  lstrcpynW(lf.lfFaceName, Face.c_str(), LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}
