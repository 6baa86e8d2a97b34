// A fresh folder on the real file system, removed with everything in it
// when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "tests/support/MemoryFileSystem.h"
#include "tests/support/Utf8Path.h"

// Owns one folder for the lifetime of the object: the constructor creates it and the destructor
// deletes it.
class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    for (;;) {
      Path_ = std::filesystem::temp_directory_path() /
              ("gu-test-" + std::to_string(seed()));
      // create_directory returns false for a folder that already exists, so a number already taken
      // leads to another try; other failures throw.
      if (std::filesystem::create_directory(Path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    // Gives the owner back full rights on the folder itself, as a test may have removed them. The
    // error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(Path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(Path_, ignored);
  }
  // A copy would delete the same folder a second time, while the other was still using it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return Path_; }
  // UTF-8 path of a name inside the folder.
  std::string operator/(const std::string& name) const {
    return Utf8Of(Path_ / PathFromUtf8(name));
  }

 private:
  std::filesystem::path Path_;
};

inline void WriteBytes(const std::string& utf8Path, const Bytes& bytes) {
  const auto path = PathFromUtf8(utf8Path);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            std::streamsize(bytes.size()));
}

inline Bytes ReadBytes(const std::string& utf8Path) {
  std::ifstream in(PathFromUtf8(utf8Path), std::ios::binary);
  // Stream buffer iterators skip no whitespace. A file that cannot be opened gives empty Bytes.
  return Bytes(std::istreambuf_iterator<char>(in),
               std::istreambuf_iterator<char>());
}
