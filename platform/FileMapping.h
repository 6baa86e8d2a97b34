// A read-only mapping of a file that a stream holds open: bytes anywhere in
// it are copied out without a system call, which matters where a pass reads
// many small records and graphics out of order. Where the address space is
// scarce (a 32-bit process) only windows of the file are mapped at a time.
//
// A mapped byte the system cannot read (a device error, or the file cut
// short by another program) raises EReadError naming the file, as a read
// would: it never ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TFileMapping {
 public:
  TFileMapping() = default;
  TFileMapping(const TFileMapping&) = delete;
  TFileMapping& operator=(const TFileMapping&) = delete;
  virtual ~TFileMapping() = default;

  // Copies the n bytes at pos to buffer. They must lie inside the file as
  // it was when mapped; throws EReadError when they cannot be read.
  virtual void CopyOut(int64_t pos, void* buffer, size_t n) = 0;

  // One copy of a batch: Count bytes at Position to Buffer.
  struct TPiece {
    int64_t Position;
    void* Buffer;
    size_t Count;
  };
  // Copies every piece, as CopyOut would one after another (the pieces'
  // buffers must not overlap). A system that reads bytes scattered over a
  // file faster with one call for many than by touching them in the
  // mapping reads the larger pieces so.
  virtual void CopyOutMany(const TPiece* pieces, size_t count) {
    for (size_t k = 0; k < count; ++k)
      CopyOut(pieces[k].Position, pieces[k].Buffer, pieces[k].Count);
  }

  // Whether ReadAside may be called from another thread than the stream's.
  virtual bool ReadsAside() const { return false; }
  // Reads the n bytes at pos from the file itself, not through the views:
  // for one other thread, beside the stream's and this mapping's own calls,
  // and with no mapped page left in memory. Throws EReadError as CopyOut.
  virtual void ReadAside(int64_t pos, void* buffer, size_t n) {
    CopyOut(pos, buffer, n);
  }
};

// How much of a file one mapping may map at once: Views windows of
// ViewBytes each (ViewBytes 0: the whole file in one). Tests shrink it to
// drive the windows of a 32-bit process in any build.
//
// ResidentBytes bounds the mapped pages the process's mappings keep in
// memory together (0: no bound): a page touched stays in the process's
// resident set until its view is unmapped, so once the pages their copies
// may have brought in pass the bound, the mapping that holds the most lets
// every view go, mapped again when next needed.
struct TMappingLimits {
  size_t ViewBytes;
  int Views;
  size_t ResidentBytes = 0;
};
TMappingLimits& MappingLimits();

// Copies n bytes from src, which lies in a mapped view, to dst; false when
// reading src faulted. Only bytes of mapped files go through it.
bool GuardedCopy(void* dst, const void* src, size_t n);
