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
