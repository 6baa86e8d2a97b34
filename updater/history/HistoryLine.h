// One line of the merge history: an event, as plain UTF-8 text that a
// person can read, ending in a check of its own so that a line a power cut
// tore or garbled is known and ignored:
//
//   2025-01-02T03:04:05Z merge set=9f2c41d07be35a18 files=12,30,40,10
//   start=24,500,400,700 client=<16 hex digits> content=<16 hex digits>
//   sums=<16 hex digits>,<16>,<16>,<16> #<16 hex digits>
//
// A sound line may carry fields after those of its kind (a later version's):
// they are passed over. Fields that a version adds go after the others, each
// optional, so that every released reader passes over them:
//
//   merge ... sums=... boot=<16 hex digits> buffers=<four sizes>
//   first=<record> ; merged end=... content=<16 hex digits>
//   xxh3=<four hashes> ; undo from=... to=... client=... content=... boot=...
//   cut=<four hashes>
//
// The set's content sums: XXH64 in the start line's sums= (earlier
// versions), XXH3 in the end line's xxh3= (since: taken beside the pass,
// they are known only at its end, which is before anything is deleted).
//
// A removal of a merge not the last (a kind the released readers pass
// over) writes, before its first cut,
//
//   remove from=<four sizes> to=<four sizes> at=<four sizes> client=...
//   content=... boot=... cut=<four hashes> saved=<n> files=<4n sizes>
//   sums=<4n hashes> in=<the saved sets' folder, in the state folder>
//
// and, once every saved set is merged again, "removed".
//
// Sizes and sums are always in the archives' order (Archives.def):
// Animeinfo, Anime, Graphicinfo, Graphic for the client; Ainfo, A, Ginfo, G
// for the set. A list's count is its own, told by its commas, one value per
// archive: a later format with more archives writes longer lists, and its
// lines are sound (their check holds) but not this version's: read as a
// line of an unknown kind, never taken for torn or garbled, so that nothing
// cuts them off. Old lines keep their four. (No count is written in front
// of a list: the released readers take a list for digits and commas only,
// and would take such a line for garbled.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "updater/archive/Archives.h"

// The construction of a recorded hash. XXH64: the undo's cut bytes, and the
// set's sums on the start lines of earlier versions; XXH3 (64 bits): the
// set's sums on the end lines since, several times faster on long files.
enum class TSum { Xxh64, Xxh3 };

// An update set as the history tells it from another: the sizes of its
// four files and a hash of its animation index.
struct SetIdentity {
  FourSizes Files;
  uint64_t IndexHash = 0;
  // The content hash of each of the four files (see ContentHash), which
  // alone proves a file one of the set's, and its construction. Lines of
  // earlier versions have none; a set is told from another by sizes and
  // index hash, as before.
  bool HasContent = false;
  TSum Sum = TSum::Xxh64;
  PerArchive<uint64_t> Content;
  bool operator==(const SetIdentity& o) const {
    return Files == o.Files && IndexHash == o.IndexHash;
  }
  bool operator!=(const SetIdentity& o) const { return !(*this == o); }
};

struct HistoryEvent {
  enum class TKind {
    Folder,     // the first line: the client folder the file is about
    Merge,      // a pass begins: Set, Sizes (the archives' start sizes)
    Merged,     // the merged archives are on disk: Sizes (their end sizes)
    Deleted,    // the update set of the last merge is deleted
    Recovered,  // the last pass, cut short, is cut off the archives
    Undo,       // an undo begins: From (the merge's end sizes), Sizes (its
                // start sizes, which the archives are cut back to)
    Undone,     // the archives are cut back
    Forgotten,  // the pass or undo cut short is given up, the archives left
                // as they were
    Remove,     // a merge is taken out, the merges after it laid again:
                // Sizes (its start, where the archives are cut to), At (its
                // end), From (the archives' sizes before), Cut, Saved
    Removed,    // the removal ended: every saved set merged again
    Unknown,    // a sound line of a kind this version does not know
  };
  TKind Kind = TKind::Unknown;
  int64_t Time = 0;  // seconds since 1970 UTC
  std::string Folder;
  // For Merge: the set; for Merged: its content sums alone, when taken.
  SetIdentity Set;
  FourSizes Sizes, From;
  // For Merge and Undo: the client as it stood (see ClientFingerprint), so
  // that a later run cuts only that client. Lines of earlier versions have
  // none.
  bool HasClient = false;
  uint64_t Client = 0;
  // The same by content alone (see ClientContentFingerprint): whatever
  // the identities now; for Merged, of the archives at their end sizes.
  // Lines of earlier versions have none.
  bool HasContent = false;
  uint64_t Content = 0;
  // For Merge and Undo: the system's run it began in (a hash of its boot
  // identity), so that a later run can tell whether the system has started
  // again since (a power cut may then have lost unflushed writes).
  bool HasBoot = false;
  uint64_t Boot = 0;
  // For Merge: the sizes of the pass's append buffers (animation index,
  // animation data, graphic index, graphic data), which fix where it
  // flushes; lines of earlier versions have none (theirs were the
  // defaults). And the first record of the update index it merges: a set
  // whose first records a merge of its index cut short took already.
  bool HasBuffers = false;
  FourSizes Buffers;
  int64_t FirstRecord = 0;
  // For Undo: the content hash of each archive's bytes it cuts off (from
  // Sizes to From), which proves an archive not yet cut the merge's still.
  bool HasCut = false;
  PerArchive<uint64_t> Cut;
  // For Remove: the end of the merge taken out, and the merges after it read
  // back out of the archives as sets and saved (their sizes and content
  // hashes), in their order: what is merged again after the cut. They lie
  // in the folder of the state folder that Folder names, one folder each
  // (1, 2, ...).
  FourSizes At;
  std::vector<SetIdentity> Saved;
};

// The line for the event, "\n" included, appended to out (which keeps its
// capacity: no allocation once it has room).
void AppendHistoryLine(const HistoryEvent& event, std::string& out);
// Reads one line (without its "\n"; a "\r" before it is ignored). False
// when its check fails or it is not a line of the history.
bool ParseHistoryLine(const char* line, size_t length, HistoryEvent* event);
