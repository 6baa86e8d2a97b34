/*
 * Lets the first usable locale name decide alone: "en_US" in LC_ALL outranks "zh_CN" in LANG.
 */
#include "platform/UserLanguage.h"

#include <cstring>
#include <initializer_list>

bool LocaleIsChinese(const char* lcAll, const char* lcMessages,
                     const char* lang) {
  for (const char* name : {lcAll, lcMessages, lang})
    if (name && *name) return std::strncmp(name, "zh", 2) == 0;
  return false;
}
