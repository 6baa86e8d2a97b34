// Everything the tool says in its own words, in English and in Simplified
// Chinese (the table is Messages.def), and the counted nouns.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

enum class TLanguage { English, Chinese };

// Chinese when the user's locale is (LC_ALL, else LC_MESSAGES, else LANG
// starting with "zh"; on Windows the user's display language).
TLanguage UserLanguage();

// What a value of a message is, which says how it is told (the raise site
// passes the value as it has it: a path, a number, a moment, an error).
enum class TArgKind : uint8_t {
  Text,      // as it is
  Path,      // a file or folder, as it is
  Number,    // in digits
  Bytes,     // a size: "1234 bytes", "1234 字节"
  Time,      // a moment, seconds since 1970: UTC on the command line
             // ("2025-01-02 03:04:05 UTC"), the user's time in the window
             // ("2025年1月2日 11:04")
  Action,    // what a refused call was asked to do: "merge", "check"
  Reason,    // the error behind this one, told in the same language
  PathList,  // files, joined by the language's list separator
};

// The kinds of a message's values, in the order of {0}, {1}, ...
struct TArgKinds {
  static constexpr size_t kMost = 8;
  constexpr TArgKinds() = default;
  constexpr TArgKinds(std::initializer_list<TArgKind> kinds) {
    for (TArgKind k : kinds) Kinds[Count++] = k;
  }
  // A value past those listed is text.
  constexpr TArgKind operator[](size_t k) const {
    return k < Count ? Kinds[k] : TArgKind::Text;
  }
  TArgKind Kinds[kMost] = {};
  size_t Count = 0;
};

// Every message, by the id its row in Messages.def gives it.
enum class TMsg {
#define MESSAGE(id, ...) id,
#include "updater/messages/Messages.def"
#undef MESSAGE
  kCount
};

// The kinds its row declares.
const TArgKinds& KindsOf(TMsg message);
// The row's name in the table ("MergedAlready"): for logs and tests.
const char* NameOf(TMsg message);

// Counted things: a number and its noun (English singular or plural;
// Chinese with its measure word).
enum class TNoun {
  Animations,
  Actions,
  Frames,
  Graphics,
  Bytes,
  Problems,
  PartialRecords,
  WholeRecords,
  Merges,
  kCount
};

// The message in the language, {0}, {1}, ... replaced by the arguments.
std::string Say(TLanguage language, TMsg message,
                std::initializer_list<std::string> args = {});
std::string Say(TLanguage language, TMsg message,
                const std::vector<std::string>& args);
// The message as the window shows it: in Chinese, shorter where the window
// has its own text.
std::string SayInWindow(TMsg message, const std::vector<std::string>& args);
// "1 frame", "2 frames"; "2 帧".
std::string CountOf(TLanguage language, TNoun noun, int64_t n);
// The noun alone, agreeing with n.
std::string NounFor(TLanguage language, TNoun noun, int64_t n);
// "a, b, c": the items joined by the language's list separator.
std::string SayList(TLanguage language, const std::vector<std::string>& items);
// The command line's usage, with the lines of this system or of Windows.
std::string SayUsage(TLanguage language, bool windows);
