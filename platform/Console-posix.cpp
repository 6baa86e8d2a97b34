/*
 * Passes arguments and output on as the bytes they are, and never holds the program up for a key.
 */
#include <unistd.h>

#include <cstdio>

#include "platform/Console.h"

std::vector<std::string> ConsoleArguments(int argc, char** argv) {
  // With argc 0 there is no name to skip, and starting at argv + 1 would pass the end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void ConsoleWrite(ConsoleStream stream, const std::string& utf8) {
  FILE* f = stream == ConsoleStream::Out ? stdout : stderr;
  std::fwrite(utf8.data(), 1, utf8.size(), f);
  std::fflush(f);
}

bool ConsoleIsTerminal(ConsoleStream stream) {
  return ::isatty(stream == ConsoleStream::Out ? 1 : 2) != 0;
}

bool ConsoleOwnedAlone() { return false; }

void WaitForKey(const std::string&) {}
