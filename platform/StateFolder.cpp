#include "platform/StateFolder.h"

const char kStateFolderVariable[] = "GRAPHIC_UPDATER_HISTORY";

std::string PosixStateFolder(const char* own, const char* xdgStateHome,
                             const char* home) {
  if (own && *own) return own;
  // A relative value is to be ignored: it would move with the current folder.
  if (xdgStateHome && xdgStateHome[0] == '/')
    return std::string(xdgStateHome) + "/graphic-updater";
  if (home && *home) return std::string(home) + "/.local/state/graphic-updater";
  return std::string();
}
