// Writes of the graphic data that go on beside the pass: the archives see
// the same calls in the same order as without them, never two at once, and
// the bytes are the source's; a write that fails beside the pass is raised
// on it, and the rollback cuts the archive back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/JobThread.h"
#include "tests/support/Bytes.h"
#include "updater/pass/ArchiveWriter.h"
#include "updater/pass/GraphicWriter.h"

namespace {

// The calls that reach the archives, in order, and whether two ever ran at
// once. Taken from any thread.
struct CallLog {
  std::mutex Lock;
  std::vector<std::string> Calls;
  std::atomic<int> Inside{0};
  std::atomic<bool> Overlapped{false};
  std::atomic<int> WritesElsewhere{0};  // writes off the test's thread
  std::thread::id Test = std::this_thread::get_id();
};

// An archive in memory that logs its calls and may refuse a write.
class LoggedArchive : public TStream {
 public:
  LoggedArchive(std::string name, CallLog& log, bool behind, Bytes start)
      : Data(std::move(start)),
        Name_(std::move(name)),
        Log_(log),
        Behind_(behind) {}

  int64_t Size() override {
    Call call(*this, "size");
    return int64_t(Data.size());
  }
  void Flush() override { Call call(*this, "flush"); }
  void StartWriteBack(int64_t offset, int64_t length) override {
    Call call(*this, "write-back " + std::to_string(offset) + "+" +
                         std::to_string(length));
  }
  void Truncate(int64_t size) override {
    Call call(*this, "truncate " + std::to_string(size));
    Data.resize(size_t(size));
  }
  bool CanWriteBehind() const override { return Behind_; }
  std::string Path() const override { return Name_; }

  Bytes Data;
  int RefuseWrite = -1;  // the number of the write to refuse, from 0

 protected:
  size_t Read(void*, size_t) override { return 0; }
  size_t Write(const void* buffer, size_t count) override {
    Call call(*this, "write " + std::to_string(Position_) + "+" +
                         std::to_string(count));
    if (std::this_thread::get_id() != Log_.Test) ++Log_.WritesElsewhere;
    if (Writes_++ == RefuseWrite) {
      WriteError_ = 28;  // no space left
      return 0;
    }
    if (Data.size() < size_t(Position_) + count)
      Data.resize(size_t(Position_) + count);
    std::memcpy(Data.data() + Position_, buffer, count);
    Position_ += int64_t(count);
    return count;
  }

 private:
  // Logs a call and notes another one running at the same time; lingers a
  // little inside, so that an overlap has time to show.
  struct Call {
    Call(LoggedArchive& file, const std::string& what) : Log(file.Log_) {
      if (Log.Inside.fetch_add(1) != 0) Log.Overlapped = true;
      {
        const std::lock_guard<std::mutex> hold(Log.Lock);
        Log.Calls.push_back(file.Name_ + " " + what);
      }
      std::this_thread::yield();
    }
    ~Call() { Log.Inside.fetch_sub(1); }
    CallLog& Log;
  };

  std::string Name_;
  CallLog& Log_;
  bool Behind_;
  int Writes_ = 0;
};

// The update graphic file, read on the pass's thread only.
class Source : public TStream {
 public:
  explicit Source(Bytes bytes) : Data(std::move(bytes)) {}
  int64_t Size() override { return int64_t(Data.size()); }
  void Flush() override {}
  void Truncate(int64_t) override {}
  Bytes Data;

 protected:
  size_t Read(void* buffer, size_t count) override {
    const size_t n = std::min(count, Data.size() - size_t(Position_));
    std::memcpy(buffer, Data.data() + Position_, n);
    Position_ += int64_t(n);
    return n;
  }
  size_t Write(const void*, size_t) override { return 0; }
};

constexpr size_t kCapacity = 4096;
constexpr size_t kInfoCapacity = 640;
constexpr size_t kRecord = 40;

// One graphic copied by the pass.
struct Graphic {
  int64_t Address;
  int64_t Length;
};

// Graphics as an update set holds them: mostly new ones back to back, some
// used again (from near by and from far back), some larger than the buffer.
std::vector<Graphic> Graphics(size_t count, int64_t sourceSize) {
  std::vector<Graphic> graphics;
  uint32_t seed = 11;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  int64_t front = 0;
  while (graphics.size() < count) {
    const uint32_t kind = next(10);
    if (kind < 2 && !graphics.empty()) {
      graphics.push_back(graphics[next(uint32_t(graphics.size()))]);
      continue;
    }
    const int64_t length = kind == 2 ? 3 * kCapacity + 17 : 1 + next(1500);
    if (front + length > sourceSize) break;
    graphics.push_back({front, length});
    front += length;
  }
  return graphics;
}

struct Outcome {
  std::vector<std::string> Calls;
  Bytes GraphicData, GraphicIndex;
  bool Overlapped = false;
  int WritesElsewhere = 0;
};

// Appends the graphics with their index records as the pass does, the
// index pointing into the graphic data, then commits both.
Outcome Append(const std::vector<Graphic>& graphics, Source& source,
               bool behind) {
  CallLog log;
  LoggedArchive data("graphic", log, behind, Bytes(100, 0xAB));
  LoggedArchive index("index", log, behind, Bytes(kRecord, 0xCD));
  static uint8_t buffer[kCapacity], spare[kCapacity], infoBuffer[kInfoCapacity];
  {
    TJobThread thread;
    GraphicWriter graphic(data, "graphic", source, nullptr, buffer, kCapacity,
                          spare, &thread);
    ArchiveWriter info(index, "index", infoBuffer, kInfoCapacity, &graphic, -1,
                       &thread);
    for (const Graphic& g : graphics) {
      uint8_t* record = info.Reserve(kRecord);
      std::memset(record, 0, kRecord);
      const int64_t at = graphic.Size();
      std::memcpy(record, &at, sizeof at);
      graphic.Copy(g.Address, g.Length);
    }
    info.Drain();
    info.Sync();
  }
  return {log.Calls, data.Data, index.Data, log.Overlapped,
          log.WritesElsewhere};
}

TEST(WriteBehindTest, TheArchivesSeeTheSameCallsInTheSameOrderOneAtATime) {
  Source source(RandomBytes(400000, 5));
  const std::vector<Graphic> graphics =
      Graphics(900, int64_t(source.Data.size()));

  const Outcome inPlace = Append(graphics, source, false);
  const Outcome behind = Append(graphics, source, true);

  EXPECT_EQ(behind.Calls, inPlace.Calls);
  EXPECT_FALSE(behind.Overlapped);
  EXPECT_GT(behind.WritesElsewhere, 0) << "no write went on beside the pass";
  EXPECT_EQ(inPlace.WritesElsewhere, 0);

  // Every byte where it belongs: the start, then each graphic in turn.
  Bytes expected(100, 0xAB);
  for (const Graphic& g : graphics)
    expected.insert(expected.end(), source.Data.begin() + g.Address,
                    source.Data.begin() + g.Address + g.Length);
  EXPECT_TRUE(behind.GraphicData == expected);
  EXPECT_TRUE(behind.GraphicIndex == inPlace.GraphicIndex);
}

TEST(WriteBehindTest, AWriteRefusedBesideThePassIsRaisedOnItAndCutBack) {
  Source source(RandomBytes(400000, 6));
  const std::vector<Graphic> graphics =
      Graphics(900, int64_t(source.Data.size()));
  CallLog log;
  LoggedArchive data("graphic", log, true, Bytes(100, 0xAB));
  data.RefuseWrite = 3;
  static uint8_t buffer[kCapacity], spare[kCapacity];
  TJobThread thread;
  GraphicWriter graphic(data, "graphic", source, nullptr, buffer, kCapacity,
                        spare, &thread);
  bool raised = false;
  try {
    for (const Graphic& g : graphics) graphic.Copy(g.Address, g.Length);
    graphic.Drain();
    graphic.Sync();
  } catch (const EWriteError& error) {
    raised = true;
    EXPECT_EQ(error.Detail.Path, "graphic");
    EXPECT_EQ(error.Detail.SystemCode, 28);
  }
  EXPECT_TRUE(raised);
  graphic.Rollback();
  EXPECT_TRUE(data.Data == Bytes(100, 0xAB));
  EXPECT_EQ(log.Calls.back(), "graphic flush");
  EXPECT_FALSE(log.Overlapped);
}

}  // namespace
