// An update set given as an argument, made ready for an Updater: a folder
// as it lies; a zip checked whole (every name, size and CRC-32 of the set's
// entries; see ZipArchive) and unpacked into a fresh folder in the system's
// temporary folder, outside the client, before anything is merged. The
// Updater's Finish deletes the unpacked files; the folder goes with this
// object, after a failure too. The zip itself is never changed.
//
// A program merges the sets of its arguments like this (each set its own
// merge, with its own lines in the client's history):
//
//   const SetArguments a = ResolveSetArguments(fs, args, ProgramFolder());
//   const auto sets = PrepareSets(fs, a.Sets);  // all checked first
//   for (size_t k = 0; k < sets.size(); ++k) {
//     Updater updater(fs, sets[k]->Paths(a.Client));
//     if (!updater.Open()) ...;  // no set there: NoUpdateSet
//     updater.Merge(SetProgress(onProgress, k, sets.size()));
//     updater.Finish();
//   }
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "updater/archive/Paths.h"
#include "updater/pass/MergeTotals.h"
#include "updater/sets/SetArguments.h"

class PreparedSet {
 public:
  // Unpacks a zip (throws EUpdateError naming the zip and the entry, or the
  // platform's error, having left nothing behind); a folder is taken as it
  // is.
  PreparedSet(TFileSystem& fileSystem, const SetSource& source);
  ~PreparedSet();
  PreparedSet(const PreparedSet&) = delete;
  PreparedSet& operator=(const PreparedSet&) = delete;

  const SetSource& Source() const { return Source_; }
  // Where the set's four files lie: the folder given, or the unpacked one.
  const std::string& Folder() const { return Folder_; }
  // The eight files: the client archives in client, the set's in Folder
  // (under the names they have there, in any case).
  UpdatePaths Paths(const std::string& client) const;

 private:
  TFileSystem& FileSystem_;
  SetSource Source_;
  std::string Folder_;
  bool Unpacked_ = false;
};

// Every set made ready, in order, before any is merged: the first that
// fails throws, and those made ready before it are cleaned up.
std::vector<std::unique_ptr<PreparedSet>> PrepareSets(
    TFileSystem& fileSystem, const std::vector<SetSource>& sets);

// The progress of set k (from 0) of n as part of the whole: its 0..100
// mapped into its share of overall's 0..100. Null when overall is.
TProgressEvent SetProgress(const TProgressEvent& overall, size_t k, size_t n);
