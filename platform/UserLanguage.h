// The language the user reads, as far as the command-line tool tells them
// apart: Chinese or not.
#pragma once

// True when the user's locale (POSIX) or display language (Windows) is
// Chinese.
bool UserReadsChinese();

// The POSIX rule: the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty names the locale; "zh..." is Chinese. Null for an unset one.
bool LocaleIsChinese(const char* lcAll, const char* lcMessages,
                     const char* lang);
