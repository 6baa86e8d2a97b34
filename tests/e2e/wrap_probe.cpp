// Measures, on this system, whether a message box's text fits its box:
// shows a box with a Chinese line of the window's kind, and reports the
// box's text control (font, width), where DrawText's word wrap at that
// width puts each line's last ink with and without clipping, and the
// glyphs' widths. A line that inks past the width without clipping is the
// wrap at fault (it kept too much on the line), not the box's size.
//
//   wine e2e_wrap_probe.exe
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HHOOK Hook;
const wchar_t kText[] =
    L"Z:\\work\\e2e-work\\rar_dropped-downloads\\\u65B0\u56FE\u6863.rar "
    L"\u662F RAR \u6216 7z \u538B\u7F29\u5305\uFF0C\u672C\u7A0B\u5E8F\u4E0D"
    L"\u80FD\u8BFB\u53D6\uFF1A\u8BF7\u5148\u628A\u5B83\u89E3\u538B";

// The rightmost inked column of each 16-pixel row of the text drawn at
// width, or -1.
void InkPerRow(HDC dc, HFONT font, LONG width, UINT extra) {
  const int kWide = 600, kHigh = 96;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kWide, kHigh);
  SelectObject(mem, bitmap);
  SelectObject(mem, font);
  RECT all = {0, 0, kWide, kHigh};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(mem, TRANSPARENT);
  RECT r = {0, 0, width, kHigh};
  DrawTextW(mem, kText, -1, &r, DT_WORDBREAK | DT_EXPANDTABS | extra);
  std::printf("  %s:", extra & DT_NOCLIP ? "unclipped" : "clipped");
  for (int row = 0; row < kHigh / 16; ++row) {
    int last = -1;
    for (int y = row * 16; y < row * 16 + 16; ++y)
      for (int x = 0; x < kWide; ++x)
        if (GetPixel(mem, x, y) != RGB(255, 255, 255) && x > last) last = x;
    if (last >= 0) std::printf(" line %d inks to %d;", row + 1, last);
  }
  std::printf("\n");
  DeleteDC(mem);
  DeleteObject(bitmap);
}

LRESULT CALLBACK OnCbt(int code, WPARAM wp, LPARAM lp) {
  if (code != HCBT_ACTIVATE) return CallNextHookEx(Hook, code, wp, lp);
  HWND box = reinterpret_cast<HWND>(wp);
  HWND text = GetDlgItem(box, 0xFFFF);  // the box's static text
  if (!text) return CallNextHookEx(Hook, code, wp, lp);
  RECT client;
  GetClientRect(text, &client);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
  LOGFONTW face = {};
  GetObjectW(font, sizeof face, &face);
  HDC dc = GetDC(text);
  HGDIOBJ old = SelectObject(dc, font);
  RECT calc = {0, 0, client.right, 0};
  DrawTextW(dc, kText, -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
  std::printf(
      "text control: %ls, %ld px high font, %ld px wide; "
      "DrawText measures %ld x %ld px\n",
      face.lfFaceName, -face.lfHeight, client.right, calc.right, calc.bottom);
  InkPerRow(dc, font, client.right, 0);
  InkPerRow(dc, font, client.right, DT_NOCLIP);
  for (const wchar_t c : {L'\u7A0B', L'\uFF0C', L' ', L'a'}) {
    SIZE size;
    GetTextExtentPoint32W(dc, &c, 1, &size);
    std::printf("  U+%04X advances %ld px\n", unsigned(c), size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  std::fflush(stdout);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  return CallNextHookEx(Hook, code, wp, lp);
}

}  // namespace

int main() {
  Hook = SetWindowsHookExW(WH_CBT, OnCbt, nullptr, GetCurrentThreadId());
  MessageBoxW(nullptr, kText, L"wrap", MB_ICONERROR);
  UnhookWindowsHookEx(Hook);
  return 0;
}
