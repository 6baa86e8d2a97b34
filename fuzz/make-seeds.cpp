// Writes the seed corpus: small generated sets in the fuzz input format.
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz/FuzzInput.h"
#include "tools/SampleSet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-seeds DIR\n");
    return 2;
  }
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SampleOptions o;
    o.Seed = seed;
    // Seed 1 gives 5 frames and 1 client graphic, seed 8 gives 26 and 8.
    o.Frames = int64_t(2 + 3 * seed);
    o.ClientGraphics = int64_t(seed);
    o.MinGraphicBytes = 0;
    // Small graphics keep the files short: JoinFuzzInput stores only the low 16 bits of a length,
    // so a file of 65536 bytes or more would be split wrongly.
    o.MaxGraphicBytes = 48;
    o.MaxActions = 3;
    o.MaxFrames = 4;
    o.EmptyActionFraction = 0.2;
    o.EmptyAnimationFraction = 0.1;
    o.ZeroLengthFraction = 0.1;
    // Seeds 3 and 6 get 5 here, the others 0.
    o.AinfoRemainder = int(seed % 3 == 0 ? 5 : 0);
    MemorySampleSink sink;
    GenerateSample(o, sink);
    FuzzFiles files;
    for (ArchiveFile f : kArchiveFiles) files[f.Index()] = sink.Bytes(f);
    const std::vector<uint8_t> input = JoinFuzzInput(files);
    // Binary mode keeps Windows from writing each 0x0A byte as two.
    std::ofstream out(std::string(argv[1]) + "/seed-" + std::to_string(seed),
                      std::ios::binary);
    out.write(reinterpret_cast<const char*>(input.data()),
              std::streamsize(input.size()));
  }
  return 0;
}
