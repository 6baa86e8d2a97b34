// Starting another program from a Windows test: the command-line tool
// built beside the test program, run to its end with its output in a file.
#pragma once

#include <filesystem>
#include <string>

// The file `name` in the folder of this test program.
std::filesystem::path BesideThisProgram(const std::wstring& name);

// Runs program with one argument, quoted, its output and errors going to
// the file log; its exit status, or -1 when it could not be started.
int RunWithOutputTo(const std::filesystem::path& program,
                    const std::wstring& argument,
                    const std::filesystem::path& log);
