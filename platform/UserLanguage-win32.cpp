/*
 * Compares only the primary language, so every Chinese regional variant counts.
 */
#include <windows.h>

#include "platform/UserLanguage.h"

bool UserReadsChinese() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE;
}
