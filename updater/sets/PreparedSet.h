// An update set given as an argument, made ready for an Updater: a folder
// as it lies; a zip checked whole (every name, size and CRC-32 of the set's
// entries; see ZipArchive) and unpacked into a fresh folder in the system's
// temporary folder, outside the client, before anything is merged. The
// Updater's Finish deletes the unpacked files; the folder goes with this
// object, after a failure too. The zip itself is never changed.
//
// A run killed leaves its folder behind; the next run that prepares sets
// removes it. Each folder holds a claim file, made and marked first and
// held unshared for as long as the folder is in use (the system lets go of
// it when the run ends, however it ends): a folder whose claim another run
// can take is one that no running copy uses.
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
  // Lets go of the claim and removes the unpacked folder.
  void Remove();

  TFileSystem& FileSystem_;
  SetSource Source_;
  std::string Folder_;
  bool Unpacked_ = false;
  std::unique_ptr<TStream> Claim_;
};

// Removes the folders in the temporary folder that runs of this tool left
// when killed: those named as this tool names them, whose claim is marked
// and no running copy holds. A folder without a marked claim (it may be
// one that a copy has only just made) is left alone, and so is everything
// else.
// Throws nothing: what cannot be removed stays for a later run.
void RemoveAbandonedFolders(TFileSystem& fileSystem);

// Every set made ready, in order, before any is merged (abandoned folders
// removed first): the first that fails throws, and those made ready before
// it are cleaned up.
std::vector<std::unique_ptr<PreparedSet>> PrepareSets(
    TFileSystem& fileSystem, const std::vector<SetSource>& sets);

// The progress of set k (from 0) of n as part of the whole: its 0..100
// mapped into its share of overall's 0..100. Null when overall is.
TProgressEvent SetProgress(const TProgressEvent& overall, size_t k, size_t n);
