// Window layouts: a small readable text format, kept as a resource and read
// when a form is created. Portable, so its parser is tested on any system.
//
//   # comment
//   Form1: TForm1 {
//     Caption = "图档更新器"
//     ClientSize = 490 182
//     Label1: TLabel {
//       At = 24 16
//     }
//   }
//
// A property's value is a list of words and "quoted texts" (UTF-8, with \"
// and \\ as escapes); blanks inside quotes are kept.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

struct LayoutToken {
  std::string Text;
  bool Quoted = false;
};

class ELayoutError : public std::runtime_error {
 public:
  ELayoutError(int line, const std::string& what)
      : std::runtime_error("layout line " + std::to_string(line) + ": " + what),
        Line(line) {}
  int Line;
};

struct LayoutNode {
  std::string Name;   // Form1, Label1, ...
  std::string Class;  // TForm1, TLabel, ...
  int Line = 0;
  std::map<std::string, std::vector<LayoutToken>> Props;
  std::vector<LayoutNode> Children;

  bool Has(const std::string& key) const { return Props.count(key) != 0; }
  // The property's tokens; ELayoutError when it is missing or has fewer
  // than count tokens.
  const std::vector<LayoutToken>& Get(const std::string& key,
                                      size_t count = 1) const;
  // Integer token index of key; ELayoutError when it is not a number.
  int Int(const std::string& key, size_t index = 0) const;
  // Token index of key as text (quoted or not).
  const std::string& Text(const std::string& key, size_t index = 0) const;
};

// Parses one top-level component with its children; ELayoutError on any
// malformed line.
LayoutNode ParseLayout(const std::string& text);
