// Runs a program to its end, as the benchmark's timed runs do: each merge
// and each floor is a process of its own, started and waited for whole, so
// that both pay the same start and end.
#pragma once

#include <string>
#include <vector>

// args[0] is the program's path. Returns its exit code, or -1 when it could
// not be started or did not end normally.
int RunProgram(const std::vector<std::string>& args);

// The path of a program that lies beside this one (name without ".exe").
std::string ProgramBeside(const std::string& name);
