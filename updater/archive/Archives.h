// Which of the four archives, their names, and values kept per archive.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

enum class TArchive {
#define ARCHIVE(which, update, client) which,
#define CLIENT_FOLDER(...)
#include "updater/archive/Archives.def"
#undef ARCHIVE
#undef CLIENT_FOLDER
};

// All of them in order, top down: for (TArchive k : kArchives).
constexpr TArchive kArchives[] = {
#define ARCHIVE(which, update, client) TArchive::which,
#define CLIENT_FOLDER(...)
#include "updater/archive/Archives.def"
#undef ARCHIVE
#undef CLIENT_FOLDER
};

// How many: four.
constexpr size_t kArchiveCount = std::size(kArchives);

// Each archive is a file twice over: in the update set and in the client.
enum class TSide { Update, Client };

// Both sides, the update set first.
constexpr TSide kSides[] = {TSide::Update, TSide::Client};

// One of the eight files: an archive on one side.
struct ArchiveFile {
  TSide Side;
  TArchive Archive;

  // Its place among the eight: the update set first, then the client
  // archives, each in the archives' order. Files are opened, written,
  // counted and listed in this order.
  constexpr size_t Index() const {
    return size_t(Side) * kArchiveCount + size_t(Archive);
  }
  static constexpr ArchiveFile At(size_t index) {
    return {kSides[index / kArchiveCount], kArchives[index % kArchiveCount]};
  }
};
constexpr size_t kArchiveFileCount = 2 * kArchiveCount;

// All eight in that order: for (ArchiveFile f : kArchiveFiles).
constexpr std::array<ArchiveFile, kArchiveFileCount> kArchiveFiles = [] {
  std::array<ArchiveFile, kArchiveFileCount> all{};
  for (size_t i = 0; i < kArchiveFileCount; ++i) all[i] = ArchiveFile::At(i);
  return all;
}();

// The file's own name ("Ainfo.bin", "Animeinfo_puk3_2.bin").
const char* ArchiveFileName(TArchive archive, TSide side);
// Its path below the client's root, levels joined by `delimiter`
// ("Ainfo.bin", "BIN/puk3/Animeinfo_puk3_2.bin").
std::string ArchivePath(TArchive archive, TSide side, char delimiter);
// The client archives' folder below the client's root ("BIN/puk3").
std::string ClientFolder(char delimiter);

// One value for each of the four, indexed by which.
template <typename T>
struct PerArchive {
  std::array<T, kArchiveCount> Values{};

  T& operator[](TArchive k) { return Values[size_t(k)]; }
  const T& operator[](TArchive k) const { return Values[size_t(k)]; }
  bool operator==(const PerArchive& o) const { return Values == o.Values; }
  bool operator!=(const PerArchive& o) const { return Values != o.Values; }
};

// Sizes in bytes of the four files of one side.
struct FourSizes : PerArchive<int64_t> {
  int64_t Total() const {
    int64_t sum = 0;
    for (int64_t v : Values) sum += v;
    return sum;
  }
};
