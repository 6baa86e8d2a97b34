// Finds a client's history by what its archives hold when its folder's
// identity no longer finds it: the folder moved to another disk, the disk
// mounted again under another number, a file system whose numbers change
// across mounts, the folder copied away and back. Only a history that
// something is left unfinished in matters (a pass or undo cut short, a
// merged set not deleted): that is what a run must not pass over. The
// work is bounded: each history in the state folder is read at its end
// only, and read whole only when its last event is unfinished.
//
// Its client's content before the unfinished event's sizes says only where
// to look: a backup copy made before a cut, or another client grown from
// the same one, has the same. A history is taken up only where what its
// event left is proven here by content (see TFoundHere): the pass's own
// bytes, or the archives as its undo leaves them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "updater/archive/ClientArchives.h"
#include "updater/history/HistoryFile.h"

// The histories in the state folder, other than the file's own, whose last
// event is unfinished and whose client is this one by the content
// fingerprint that event recorded (at the sizes it recorded), in the same
// order every run. Histories of earlier versions, which record none, are
// not found.
std::vector<std::string> HistoriesByContent(TFileSystem& fileSystem,
                                            const HistoryFile& file,
                                            const ClientArchives& client);

// The other histories in the state folder, in the same order every run,
// each read whole (in bounded memory): where a client whose folder's
// identity changed has its merges recorded. Unreadable ones are passed
// over.
std::vector<std::pair<std::string, MergeHistory>> OtherHistories(
    TFileSystem& fileSystem, const HistoryFile& file);

// Whether this client holds what the unfinished event of a history found
// by content left: the proof that decides whether it is taken up.
using TFoundHere = std::function<bool(const MergeHistory& history)>;

// When the file's own history holds nothing (no merge, nothing
// unfinished), takes up the first history found by content whose event
// `here` proves in this client (see HistoryFile::TakeUp): renamed to this
// folder's name, or copied where the folder it names still holds the same
// content (a copy made after the cut: each goes on with its own). Without
// write it is read where it lies. True when it took one. Throws the errors
// of taking it up; those of the search only skip a file.
bool TakeUpByContent(TFileSystem& fileSystem, HistoryFile& file,
                     const ClientArchives& client, const TFoundHere& here,
                     bool write = true);
