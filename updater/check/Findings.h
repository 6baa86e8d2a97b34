// What the consistency checks find in the client archives: a torn index
// tail (the bytes past an index's last whole record), and verify's report.
// Plain values, shown by the front ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TornTail {
  std::string Path;    // the client index
  int64_t Size = 0;    // its size as found
  int64_t Whole = 0;   // the bytes of its whole records
  bool Sound = false;  // the last whole record is sound (or there is none)
  int64_t Extra() const { return Size - Whole; }
  bool Torn() const { return Size != Whole; }
};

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
