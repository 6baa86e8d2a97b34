// A consistency check of the four client archives: what a cut or failed
// pass must never leave behind. Reads only; used by the tests and by
// `graphic-updater --verify`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "updater/archive/Paths.h"

struct VerifyFinding {
  enum class TKind {
    TornTail,        // index size not a whole number of records
    OutsideData,     // a record points (partly) past the end of its target
    NumberMismatch,  // a graphic record's number is not its position
  };
  enum class TIndex { Animations, Graphics };
  TKind Kind;
  TIndex Index;        // the index holding the record
  std::string Path;    // its file
  int64_t Record = 0;  // record position (for a torn tail: the record count)
  // For a torn tail: its bytes, and the size of one record of the index.
  int64_t Extra = 0;
  int RecordSize = 0;
  // A torn tail after a sound last record: what a cut write leaves, cut off
  // by the next merge. Not damage.
  bool Repairable = false;
};

struct VerifyReport {
  int64_t Animations = 0, Graphics = 0;  // whole records checked
  int64_t Problems = 0;                  // damage found, also findings not kept
  int64_t RepairableTails = 0;           // torn tails the next merge cuts off
  std::vector<VerifyFinding> Findings;   // the first ones, repairable first
  // Sound: no damage. A repairable tail is not damage.
  bool Clean() const { return Problems == 0; }
};

// Opens the four client archives for reading (raising EFOpenError) and
// checks every record. Keeps at most maxFindings findings.
VerifyReport VerifyArchives(TFileSystem& fileSystem, const UpdatePaths& paths,
                            size_t maxFindings = 50);
