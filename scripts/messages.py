#!/usr/bin/env python3
"""The texts of the tool's messages, from their one table,
updater/messages/Messages.def (the documentation names messages rather
than quoting them).

  scripts/messages.py            every message's name
  scripts/messages.py NAME...    each one's English, Chinese and window text
"""
import ast
import pathlib
import re
import sys

TABLE = (pathlib.Path(__file__).resolve().parent.parent /
         "updater/messages/Messages.def")
TOKEN = re.compile(r'\s+|//[^\n]*|#[^\n]*|"(?:[^"\\]|\\.)*"|\w+|.', re.S)


def rows():
    """Each row's name and its texts, adjacent literals joined."""
    tokens = [t for t in TOKEN.findall(TABLE.read_text(encoding="utf-8"))
              if t.strip() and not t.startswith(("//", "#"))]
    at = 0
    while at < len(tokens):
        if tokens[at] != "MESSAGE" or tokens[at + 1] != "(":
            at += 1
            continue
        at += 2
        name, depth, texts, text = tokens[at], 0, [], None
        for token in tokens[at + 1:]:
            at += 1
            if token == "(":
                depth += 1
            elif token == ")":
                if depth == 0:
                    break
                depth -= 1
            elif token == "," and depth == 0 and text is not None:
                texts.append(text)
                text = None
            elif token.startswith('"'):
                text = (text or "") + ast.literal_eval(token)
        if text is not None:
            texts.append(text)
        yield name, texts


def main(names):
    table = dict(rows())
    if not names:
        print("\n".join(table))
        return 0
    for name in names:
        if name not in table:
            print(f"no message {name} in {TABLE.name}", file=sys.stderr)
            return 1
        for label, text in zip(("English", "Chinese", "window"), table[name]):
            print(f"{name}, {label}:\n  " + text.replace("\n", "\n  "))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
