/*
 * Passes three environment variables to PosixStateFolder, which picks the folder.
 */
#include <cstdlib>

#include "platform/StateFolder.h"

std::string UserStateFolder() {
  return PosixStateFolder(std::getenv(kStateFolderVariable),
                          std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}
