#include <unistd.h>

#include <string>

#include "platform/ProgramFolder.h"

std::string ProgramFolder() {
  // Linux names the running program's file here, whatever started it.
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", &path[0], path.size());
  if (n <= 0 || size_t(n) >= path.size()) return std::string();
  path.resize(size_t(n));
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? "/" : path.substr(0, slash);
}
