// Every row of the message table, told with sample values in both
// languages and as the window shows it: every slot filled, no full stop
// doubled, none missing at the end of what the window's error display
// shows (which adds an ASCII one after any other last character), and no
// ASCII full stop after Chinese.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ErrorText.h"
#include "updater/messages/Messages.h"

namespace {

// Samples a slot of each kind is given: texts that end as such values do
// (a path in a name, a size in its unit), never empty.
std::string Sample(TArgKind kind, TLanguage l) {
  const bool zh = l == TLanguage::Chinese;
  switch (kind) {
    case TArgKind::Path:
    case TArgKind::PathList:
      return ".\\Ainfo.bin";
    case TArgKind::Number:
      return "3";
    case TArgKind::Bytes:
      return zh ? "40 字节" : "40 bytes";
    case TArgKind::Time:
      return zh ? "2025年1月2日 11:04" : "2025-01-02 03:04:05 UTC";
    case TArgKind::Action:
      return zh ? "更新" : "merge";
    case TArgKind::Reason:
      return zh ? "磁盘已满" : "the disk is full";
    case TArgKind::Text:
      break;
  }
  return "x1";
}

std::vector<std::string> Samples(TMsg id, TLanguage l) {
  std::vector<std::string> values;
  for (size_t k = 0; k < 10; ++k) values.push_back(Sample(KindsOf(id)[k], l));
  return values;
}

// The characters of a UTF-8 text, as code points.
std::u32string CodePoints(const std::string& s) {
  std::u32string out;
  for (size_t k = 0; k < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[k]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t j = 1; j < n && k + j < s.size(); ++j)
      cp = (cp << 6) | (static_cast<unsigned char>(s[k + j]) & 0x3F);
    out += cp;
    k += n;
  }
  return out;
}

// The window's own width of characters (the texts hold none past the
// Basic Multilingual Plane), and back.
std::wstring Wide(const std::u32string& s) {
  return std::wstring(s.begin(), s.end());
}
std::u32string FromWide(const std::wstring& s) {
  return std::u32string(s.begin(), s.end());
}

bool Chinese(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3000 && c <= 0x303F) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

// What is wrong with a told text; empty when nothing. An ASCII full stop
// counts as one where it ends a sentence: before a space, the end or more
// Chinese (".\\Ainfo.bin" after a Chinese colon is a path).
std::string Fault(const std::u32string& s) {
  for (size_t k = 0; k + 2 < s.size(); ++k)
    if (s[k] == U'{' && s[k + 1] >= U'0' && s[k + 1] <= U'9' &&
        s[k + 2] == U'}')
      return "a slot not filled";
  for (size_t k = 1; k < s.size(); ++k) {
    const bool ends = k + 1 == s.size() || s[k + 1] == U' ' ||
                      s[k + 1] == U'\n' || Chinese(s[k + 1]);
    if (s[k] == U'.' && ends && Chinese(s[k - 1]))
      return "an ASCII full stop after Chinese";
    if ((s[k] == U'\u3002' || s[k] == U'.') &&
        (s[k - 1] == U'\u3002' || (s[k - 1] == U'.' && ends && s[k] != U'.')))
      return "a full stop doubled";
  }
  return std::string();
}

// The row's text with its slots left as they stand.
std::string Template(TMsg id, bool window) {
  std::vector<std::string> slots;
  for (int k = 0; k < 10; ++k) slots.push_back("{" + std::to_string(k) + "}");
  return window ? SayInWindow(id, slots) : Say(TLanguage::Chinese, id, slots);
}

TEST(MessageTable, EveryRowToldWholeInBothLanguages) {
  for (size_t row = 0; row < size_t(TMsg::kCount); ++row) {
    const TMsg id = TMsg(row);
    for (TLanguage l : {TLanguage::English, TLanguage::Chinese}) {
      const std::string told = Say(l, id, Samples(id, l));
      EXPECT_EQ(Fault(CodePoints(told)), "") << "row " << row << ": " << told;
    }
  }
}

// The window's error display shows an engine error's window text (the rows
// that declare the kinds of their values), and adds an ASCII full stop
// after any last character but its own Chinese one: a text that ends in
// words (not in a value, such as a path) ends in that full stop.
TEST(MessageTable, WhatTheErrorDisplayShowsEndsOnce) {
  for (size_t row = 0; row < size_t(TMsg::kCount); ++row) {
    const TMsg id = TMsg(row);
    if (KindsOf(id).Count == 0) continue;
    const std::string told = SayInWindow(id, Samples(id, TLanguage::Chinese));
    const std::u32string shown =
        FromWide(ErrorDisplayText(Wide(CodePoints(told))));
    EXPECT_EQ(Fault(shown), "") << "row " << row << ": " << told;
    const std::string text = Template(id, true);
    if (!text.empty() && text.back() != '}') {
      EXPECT_EQ(CodePoints(told).back(), U'\u3002')
          << "row " << row << " ends without a full stop: " << told;
    }
  }
}

}  // namespace
