// Merge histories made by hand for tests: events as a run would record
// them, written into a memory file system where the Updater finds them.
#pragma once

#include <string>
#include <vector>

#include "tests/support/Fixture.h"
#include "updater/history/Checksum.h"
#include "updater/history/HistoryFile.h"
#include "updater/history/HistoryLine.h"

// 2023-11-14 22:13:20 UTC.
const int64_t kSomeTime = 1700000000;

inline FourSizes Sizes(int64_t a, int64_t b, int64_t c, int64_t d) {
  FourSizes s;
  s.Values = {a, b, c, d};
  return s;
}

// The client archives of a file set, in the history's order.
inline FourSizes ClientSizesOf(const FileSet& s) {
  FourSizes sizes;
  for (TArchive k : kArchives)
    sizes[k] = int64_t(s.Of({TSide::Client, k}).size());
  return sizes;
}

inline HistoryEvent MergeBegun(const SetIdentity& set, const FourSizes& start,
                               int64_t time = kSomeTime) {
  HistoryEvent e;
  e.Kind = HistoryEvent::TKind::Merge;
  e.Time = time;
  e.Set = set;
  e.Sizes = start;
  return e;
}

inline HistoryEvent Event(HistoryEvent::TKind kind,
                          const FourSizes& sizes = FourSizes(),
                          const FourSizes& from = FourSizes(),
                          int64_t time = kSomeTime) {
  HistoryEvent e;
  e.Kind = kind;
  e.Time = time;
  e.Sizes = sizes;
  e.From = from;
  return e;
}

// The text of a history holding these events.
inline std::string HistoryText(const std::vector<HistoryEvent>& events) {
  std::string text;
  for (const HistoryEvent& e : events) AppendHistoryLine(e, text);
  return text;
}

// Puts that history where an Updater on root with this history folder
// looks for it; returns the file's path.
inline std::string PutHistory(MemoryFileSystem& fs, const std::string& folder,
                              const std::string& root,
                              const std::vector<HistoryEvent>& events) {
  const std::string path = HistoryFile(fs, folder, root).Path();
  const std::string text = HistoryText(events);
  fs.Folders.insert(folder);
  fs.Put(path, Bytes(text.begin(), text.end()));
  return path;
}

// The identity a run gives the update set of s.
inline SetIdentity IdentityOf(const FileSet& s) {
  SetIdentity id;
  for (TArchive k : kArchives)
    id.Files[k] = int64_t(s.Of({TSide::Update, k}).size());
  id.IndexHash =
      Fnv1a64Of(reinterpret_cast<const char*>(s.Ainfo.data()), s.Ainfo.size());
  return id;
}
