#include "platform/StateFolder.h"

const char kStateFolderVariable[] = "GRAPHIC_UPDATER_HISTORY";

// A relative value is never used: it would move with the current folder,
// and from inside a client folder it would put the history among the
// game's files.
std::string PosixStateFolder(const char* own, const char* xdgStateHome,
                             const char* home) {
  if (own && *own) return own[0] == '/' ? own : std::string();
  if (xdgStateHome && xdgStateHome[0] == '/')
    return std::string(xdgStateHome) + "/graphic-updater";
  if (home && home[0] == '/')
    return std::string(home) + "/.local/state/graphic-updater";
  return std::string();
}

bool IsAbsoluteWindowsPath(const std::string& path) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  const bool drive = path.size() >= 3 &&
                     ((path[0] >= 'A' && path[0] <= 'Z') ||
                      (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && separator(path[2]);
  const bool network =
      path.size() >= 3 && separator(path[0]) && separator(path[1]);
  return drive || network;
}
