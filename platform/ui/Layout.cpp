/*
 * Reads a layout text line by line into a tree of nodes and hands out their properties as checked
 * values. Each line is cut into tokens, then taken as a closing brace, a component's opening or a
 * property. Open components wait on a stack, and a closed one moves into the one around it. Int
 * and Text both go through Get, so a missing or too short property ends in ELayoutError.
 */
#include "platform/ui/Layout.h"

#include <cstdlib>

namespace {

// The carriage return counts as blank because lines are cut at the newline alone.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '_';
}

bool IsName(const std::string& s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s)
    if (!IsNameChar(c)) return false;
  return true;
}

// Splits a line into words and quoted texts.
std::vector<LayoutToken> Tokenize(const std::string& line, int lineNo) {
  std::vector<LayoutToken> out;
  size_t i = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    LayoutToken token;
    if (line[i] == '"') {
      token.Quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\'))
            throw ELayoutError(lineNo, "unknown escape in text");
          c = line[i++];
        }
        token.Text += c;
      }
      if (!closed) throw ELayoutError(lineNo, "text without closing quote");
    } else {
      // At least one character is taken here, so an unquoted token is never empty; ParseLayout
      // relies on that when it looks at a first or last character. Only a quoted token can be
      // empty.
      while (i < line.size() && !IsBlank(line[i]) && line[i] != '"')
        token.Text += line[i++];
    }
    out.push_back(token);
  }
  return out;
}

}  // namespace

const std::vector<LayoutToken>& LayoutNode::Get(const std::string& key,
                                                size_t count) const {
  auto it = Props.find(key);
  // The line told is where the component opens; properties keep no line of their own.
  if (it == Props.end()) throw ELayoutError(Line, Name + " has no " + key);
  if (it->second.size() < count)
    throw ELayoutError(
        Line, Name + "." + key + " needs " + std::to_string(count) + " values");
  return it->second;
}

int LayoutNode::Int(const std::string& key, size_t index) const {
  const LayoutToken& t = Get(key, index + 1)[index];
  char* end = nullptr;
  long v = std::strtol(t.Text.c_str(), &end, 10);
  // The number must fill the whole word: 12 passes, 12px and a quoted "12" do not.
  if (t.Quoted || t.Text.empty() || *end != '\0')
    throw ELayoutError(Line, Name + "." + key + " is not a number");
  return int(v);
}

const std::string& LayoutNode::Text(const std::string& key,
                                    size_t index) const {
  return Get(key, index + 1)[index].Text;
}

LayoutNode ParseLayout(const std::string& text) {
  std::vector<LayoutNode> stack;  // open components, outermost first
  bool haveRoot = false;
  LayoutNode root;
  int lineNo = 0;
  size_t start = 0;
  // With <= a last line without a newline is still read, and an empty text counts as one empty
  // line, which ends in "no component".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;

    std::vector<LayoutToken> t = Tokenize(line, lineNo);
    if (t.empty() || (!t[0].Quoted && t[0].Text[0] == '#')) continue;

    if (t.size() == 1 && !t[0].Quoted && t[0].Text == "}") {
      if (stack.empty()) throw ELayoutError(lineNo, "unmatched }");
      LayoutNode done = std::move(stack.back());
      stack.pop_back();
      if (stack.empty()) {
        if (haveRoot) throw ELayoutError(done.Line, "second top component");
        root = std::move(done);
        haveRoot = true;
      } else {
        stack.back().Children.push_back(std::move(done));
      }
      continue;
    }
    // "Name: Class {"
    if (t.size() == 3 && !t[0].Quoted && t[0].Text.back() == ':' &&
        !t[2].Quoted && t[2].Text == "{") {
      LayoutNode node;
      node.Name = t[0].Text.substr(0, t[0].Text.size() - 1);
      node.Class = t[1].Text;
      node.Line = lineNo;
      if (!IsName(node.Name) || !IsName(node.Class) || t[1].Quoted)
        throw ELayoutError(lineNo, "bad component name or class");
      if (stack.empty() && haveRoot)
        throw ELayoutError(lineNo, "second top component");
      stack.push_back(std::move(node));
      continue;
    }
    // "Key = value ..."
    if (t.size() >= 3 && !t[0].Quoted && IsName(t[0].Text) && !t[1].Quoted &&
        t[1].Text == "=") {
      if (stack.empty())
        throw ELayoutError(lineNo, "property outside a component");
      auto& props = stack.back().Props;
      if (props.count(t[0].Text))
        throw ELayoutError(lineNo, t[0].Text + " given twice");
      // The values start after the key and the equals sign: "ClientSize = 490 182" stores 490 and
      // 182.
      props[t[0].Text].assign(t.begin() + 2, t.end());
      continue;
    }
    throw ELayoutError(lineNo, "cannot read this line");
  }
  // The innermost open component is the one reported.
  if (!stack.empty()) throw ELayoutError(stack.back().Line, "missing }");
  if (!haveRoot) throw ELayoutError(lineNo, "no component");
  return root;
}
