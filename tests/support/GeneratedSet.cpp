#include "tests/support/GeneratedSet.h"

FileSet GeneratedSet(const SampleOptions& options) {
  MemorySampleSink sink;
  GenerateSample(options, sink);
  // FileSet holds the eight in SampleFile's order.
  auto b = [&](size_t i) { return sink.Bytes(SampleFile::At(i)); };
  return FileSet{b(0), b(1), b(2), b(3), b(4), b(5), b(6), b(7)};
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
