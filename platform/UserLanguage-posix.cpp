/*
 * Hands LocaleIsChinese the locale variables; getenv's null marks an unset one.
 */
#include <cstdlib>

#include "platform/UserLanguage.h"

bool UserReadsChinese() {
  return LocaleIsChinese(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                         std::getenv("LANG"));
}
