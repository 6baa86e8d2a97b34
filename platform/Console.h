// The console seam of the command-line tool: UTF-8 arguments and output on
// every system (on Windows the console takes UTF-16, pipes take the bytes).
#pragma once

#include <string>
#include <vector>

enum class ConsoleStream { Out, Err };

// The program's arguments as UTF-8, without the program name.
std::vector<std::string> ConsoleArguments(int argc, char** argv);
void ConsoleWrite(ConsoleStream stream, const std::string& utf8);
bool ConsoleIsTerminal(ConsoleStream stream);

// True when this program has its console to itself: Windows made it for
// the program (a double-click in Explorer), and it closes with it, so what
// the program printed is lost unless it waits. Never so where the console
// was there before (a command prompt) or output goes elsewhere (a script);
// never on POSIX.
bool ConsoleOwnedAlone();
// Waits for a key on the console (after saying so in prompt).
void WaitForKey(const std::string& prompt);
