// Where the tool keeps what it remembers for the user between runs (the
// merge history): outside every game folder, in the user's own folder for
// application state.
#pragma once

#include <string>

// The environment variable that, when set and not empty, names that folder
// outright (tests set it; so may a user who keeps the tool portable).
extern const char kStateFolderVariable[];

// The folder, UTF-8, not necessarily existing yet; empty when the system
// names none, or names a relative one (which is never used). Named, in
// order: the variable above; on POSIX $XDG_STATE_HOME/graphic-updater, else
// $HOME/.local/state/graphic-updater; on Windows the local application data
// folder (CSIDL_LOCAL_APPDATA, which Windows XP has too) and GraphicUpdater
// in it.
std::string UserStateFolder();

// The POSIX rule on given values of those variables (null: unset).
std::string PosixStateFolder(const char* own, const char* xdgStateHome,
                             const char* home);

// "C:\...", "C:/..." or a network path "\\server\share...".
bool IsAbsoluteWindowsPath(const std::string& path);
