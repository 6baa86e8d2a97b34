/*
 * Turns message and noun ids into English or Chinese text. Both come from constant tables indexed
 * directly by the enum value, so row order must equal enum order. A lookup picks the row and the
 * column for the language or the window, then one shared routine puts the arguments into the
 * template. Lists and the usage text are built from smaller messages told the same way.
 */
#include "updater/messages/Messages.h"

#include "platform/UserLanguage.h"

namespace {

struct Row {
  TMsg Id;
  TArgKinds Kinds;
  const char* English;
  const char* Chinese;
  // The window's own shorter text, where it has one; else the Chinese.
  const char* Window = nullptr;
};

// The kinds as the rows name them.
using enum TArgKind;

// Each row of Messages.def, in its order, which is that of TMsg.
#define GU_UNPAREN(...) __VA_ARGS__
// A row's kinds stand in parentheses so that their commas pass the preprocessor as one argument:
// (Path, Number) becomes TArgKinds{Path, Number}. The texts follow as the variadic rest, so a row
// may leave out the window's. Being constexpr, a row with more than kMost kinds does not compile.
constexpr Row kMessages[] = {
#define MESSAGE(id, kinds, ...) \
  {TMsg::id, TArgKinds{GU_UNPAREN kinds}, __VA_ARGS__},
#include "updater/messages/Messages.def"
#undef MESSAGE
};
#undef GU_UNPAREN

template <typename TRow, size_t N, typename TId>
constexpr bool OneRowEachInOrder(const TRow (&rows)[N], TId count) {
  if (N != size_t(count)) return false;
  for (size_t k = 0; k < N; ++k)
    if (rows[k].Id != TId(k)) return false;
  return true;
}

struct NounRow {
  TNoun Id;
  const char* One;
  const char* Many;
  const char* Chinese;  // with its measure word
};

constexpr NounRow kNouns[] = {
    {TNoun::Animations, "animation", "animations", "个动画"},
    {TNoun::Actions, "action", "actions", "个动作"},
    {TNoun::Frames, "frame", "frames", "帧"},
    {TNoun::Graphics, "graphic", "graphics", "张图档"},
    {TNoun::Bytes, "byte", "bytes", "字节"},
    {TNoun::Problems, "problem", "problems", "处问题"},
    {TNoun::PartialRecords, "partial record", "partial records",
     "条不完整的记录"},
    {TNoun::WholeRecords, "whole record", "whole records", "条完整记录"},
    {TNoun::Merges, "merge", "merges", "次更新"},
};
// This table is written by hand, unlike the messages, so a noun added to the enum without its row
// here stops the build instead of shifting the lookups.
static_assert(OneRowEachInOrder(kNouns, TNoun::kCount),
              "one row per noun, in the order of TNoun");

}  // namespace

TLanguage UserLanguage() {
  return UserReadsChinese() ? TLanguage::Chinese : TLanguage::English;
}

namespace {

// The text, {0}, {1}, ... replaced by the arguments (missing ones by
// nothing).
std::string Fill(const char* p, const std::string* args, size_t count) {
  std::string out;
  for (; *p; ++p) {
    // Only a single digit in braces is a place; "{12}" is copied as it stands. The checks stop at
    // the terminating zero, so a "{" at the end reads nothing past it.
    if (p[0] == '{' && p[1] >= '0' && p[1] <= '9' && p[2] == '}') {
      const size_t k = size_t(p[1] - '0');
      // Inserted text is not scanned again: a path containing "{0}" stays as it is.
      if (k < count) out += args[k];
      p += 2;
    } else {
      out += *p;
    }
  }
  return out;
}

const char* TextOf(TLanguage language, TMsg message) {
  const Row& row = kMessages[size_t(message)];
  return language == TLanguage::Chinese ? row.Chinese : row.English;
}

}  // namespace

std::string Say(TLanguage language, TMsg message,
                std::initializer_list<std::string> args) {
  return Fill(TextOf(language, message), args.begin(), args.size());
}

std::string Say(TLanguage language, TMsg message,
                const std::vector<std::string>& args) {
  return Fill(TextOf(language, message), args.data(), args.size());
}

std::string SayInWindow(TMsg message, const std::vector<std::string>& args) {
  const Row& row = kMessages[size_t(message)];
  return Fill(row.Window ? row.Window : row.Chinese, args.data(), args.size());
}

std::string NounFor(TLanguage language, TNoun noun, int64_t n) {
  const NounRow& row = kNouns[size_t(noun)];
  if (language == TLanguage::Chinese) return row.Chinese;
  // Only exactly 1 is singular, so zero gives "0 frames".
  return n == 1 ? row.One : row.Many;
}

std::string CountOf(TLanguage language, TNoun noun, int64_t n) {
  return std::to_string(n) + " " + NounFor(language, noun, n);
}

const TArgKinds& KindsOf(TMsg message) {
  return kMessages[size_t(message)].Kinds;
}

const char* NameOf(TMsg message) {
  static const char* const kNames[] = {
#define MESSAGE(id, ...) #id,
#include "updater/messages/Messages.def"
#undef MESSAGE
  };
  return kNames[size_t(message)];
}

std::string SayList(TLanguage l, const std::vector<std::string>& items) {
  std::string list;
  for (const std::string& item : items)
    list += (list.empty() ? "" : Say(l, TMsg::ListSeparator)) + item;
  return list;
}

std::string SayUsage(TLanguage l, bool windows) {
  // The three lines that differ by system are told first, then fill {0}, {1} and {2} of the common
  // text.
  return Say(
      l, TMsg::Usage,
      {Say(l, windows ? TMsg::UsageHelpWindows : TMsg::UsageHelpPosix),
       Say(l, windows ? TMsg::UsageHistoryWindows : TMsg::UsageHistoryPosix),
       Say(l,
           windows ? TMsg::UsageLanguageWindows : TMsg::UsageLanguagePosix)});
}
