// The players' guide explains every message the window can show: each is
// quoted there as the window words it (its first sentence, where it has
// more than one), so that a player who reads one can look it up.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/Texts.h"
#include "updater/messages/Explain.h"
#include "updater/messages/UpdateErrors.h"

namespace {

// The guide's text with its line breaks and their indentation taken out:
// a quotation may run over lines.
std::string Guide() {
  std::ifstream in(GU_SOURCE_DIR "/docs/guide-zh.txt.in", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string joined;
  bool lineStart = false;
  for (char c : all.str()) {
    if (c == '\n' || c == '\r') {
      lineStart = true;
      continue;
    }
    if (lineStart && c == ' ') continue;
    lineStart = false;
    joined += c;
  }
  return joined;
}

// The window's own texts, as UTF-8 (they are all in the basic plane).
std::string Utf8Of(const wchar_t* text) {
  std::string out;
  for (; *text; ++text) {
    const unsigned c = unsigned(*text);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The part of a message that stands whatever its values: its longest run
// between values, to its first full stop.
std::string FixedPart(const std::string& message, const std::string& value) {
  std::string best;
  size_t at = 0;
  for (;;) {
    const size_t next = message.find(value, at);
    const std::string part = message.substr(
        at, next == std::string::npos ? std::string::npos : next - at);
    if (part.size() > best.size()) best = part;
    if (next == std::string::npos) break;
    at = next + value.size();
  }
  const size_t stop = best.find("。");
  if (stop != std::string::npos) best.resize(stop + std::string("。").size());
  while (!best.empty() && best.front() == ' ') best.erase(0, 1);
  return best;
}

TEST(Guide, ExplainsEveryMessageTheWindowCanShow) {
  const std::string guide = Guide();
  ASSERT_GT(guide.size(), 1000u);
  std::vector<std::string> messages = {
      Utf8Of(kNoUpdateSetText), Utf8Of(kCompleteText), "Cannot open file",
      "Stream read error.", "Stream write error."};
  // The engine's own errors that reach the window (the others belong to
  // the command line, or to calls the window never makes).
  const std::string value = "<value>";
  for (TMsg id : {TMsg::AddressLimit, TMsg::DamagedIndex, TMsg::NotRestored,
                  TMsg::Internal, TMsg::CutMergeShrunk, TMsg::CutMergeOtherSet,
                  TMsg::CutMergeOtherClient, TMsg::CutMergeForeign,
                  TMsg::CutMergeForeignReached, TMsg::CutUndoOutOfBounds,
                  TMsg::CutUndoOtherClient, TMsg::HistoryUnwritable,
                  TMsg::HistoryUnreadable, TMsg::HistoryHeld,
                  TMsg::HistoryNoteUnwritable}) {
    // Every value as a text, which the window shows as it is.
    const EUpdateError e(id, std::vector<TErrorValue>(8, value));
    messages.push_back(FixedPart(WindowText(e), value));
  }
  // A drop that names no set (the window says so before it opens).
  for (TMsg id : {TMsg::ArchiveNotRead, TMsg::NotAFolder, TMsg::SetFolderEmpty,
                  TMsg::NeitherClientNorSet})
    messages.push_back(FixedPart(Say(TLanguage::Chinese, id, {value}), value));
  // The questions before a set the client holds already (or another
  // version of it, or its first part).
  for (TMsg id : {TMsg::AskMergeAgain, TMsg::AskMergeOtherVersion,
                  TMsg::AskMergePart, TMsg::AskCutShort, TMsg::AskNoRecord})
    messages.push_back(
        FixedPart(Say(TLanguage::Chinese, id, {value, value, value}), value));
  for (const std::string& m : messages) {
    ASSERT_FALSE(m.empty());
    EXPECT_NE(guide.find(m), std::string::npos) << "not in the guide: " << m;
  }
}

}  // namespace
