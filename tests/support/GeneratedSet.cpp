/*
 * Runs the sample generator into a memory sink, copies out its archives as a file set, and
 * supplies tiny window and buffer sizes.
 */
#include "tests/support/GeneratedSet.h"

FileSet GeneratedSet(const SampleOptions& options) {
  MemorySampleSink sink;
  GenerateSample(options, sink);
  FileSet s;
  for (ArchiveFile f : kArchiveFiles) s.Of(f) = sink.Bytes(f);
  return s;
}

MergeBufferSizes SmallMergeBuffers() {
  MergeBufferSizes b;
  b.AinfoWindow = 100;
  b.AWindow = 130;
  b.GinfoWindow = 200;
  b.AnimeinfoBuffer = 96;
  b.AnimeBuffer = 200;
  b.GraphicinfoBuffer = 400;
  b.GraphicBuffer = 3000;
  return b;
}
