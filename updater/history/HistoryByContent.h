// Finds a client's history by what its archives hold when its folder's
// identity no longer finds it: the folder moved to another disk, the disk
// mounted again under another number, a file system whose numbers change
// across mounts, the folder copied away and back. Only a history that
// something is left unfinished in matters (a pass or undo cut short, a
// merged set not deleted): that is what a run must not pass over. The
// work is bounded: each history in the state folder is read at its end
// only, and read whole only when its last event is unfinished.
#pragma once

#include <string>

#include "platform/Stream.h"
#include "updater/archive/ClientArchives.h"
#include "updater/history/HistoryFile.h"

struct HistoryFound {
  std::string Path;
  // Another client folder (the one the history names, still holding the
  // same content) answers to it too: this folder is a copy made after the
  // cut, and takes a copy of the history, leaving that one its own.
  bool Copy = false;
};

// A history in the state folder, other than the file's own, whose last
// event is unfinished and whose client is this one by content: the
// content fingerprint that event recorded matches the archives at the
// sizes it recorded. Histories of earlier versions, which record none, are
// not taken. When the folder's own history holds merges (haveOwn), only a
// history that names this folder, or a folder that is gone, is taken:
// never a copy of another's over its own. False when none.
bool FindHistoryByContent(TFileSystem& fileSystem, const HistoryFile& file,
                          const ClientArchives& client, bool haveOwn,
                          HistoryFound* found);

// When the file's history has nothing unfinished, finds one by content and
// takes it up (see HistoryFile::TakeUp), or without write reads it where it
// lies. True when it did. Throws the errors of taking it up; the errors of
// the search only skip a file.
bool TakeUpByContent(TFileSystem& fileSystem, HistoryFile& file,
                     const ClientArchives& client, bool write = true);
