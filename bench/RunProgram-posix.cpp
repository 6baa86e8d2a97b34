/*
 * Starts a program with posix_spawn, waits for it and turns its wait status into an exit code.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bench/RunProgram.h"
#include "platform/ProgramFolder.h"

extern char** environ;

int RunProgram(const std::vector<std::string>& args) {
  // The pointers borrow the strings of args; the list must end with a null.
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns its error rather than setting errno.
  const int error =
      posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0],
                 std::strerror(error));
    return -1;
  }
  int status = 0;
  // A signal handler may interrupt the wait, which is then taken up again.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFSIGNALED(status))
    std::fprintf(stderr, "%s ended by signal %d\n", argv[0], WTERMSIG(status));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ProgramBeside(const std::string& name) {
  return ProgramFolder() + "/" + name;
}
