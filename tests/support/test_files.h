/*
 * Gives each test a folder of its own, removed with all it holds when the TempDir goes out of
 * scope, and whole-file helpers that write and read raw bytes.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kestrovan::testing {

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kestrovan-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place with a unique suffix and creates the folder with mode
    // 0700.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // Owner permissions are restored first, so a folder a test made unreadable cannot stop
    // remove_all; the error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads every byte with no line-end translation; a file that cannot be opened gives "".
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frame of the worked example: BusTime 60, Well Number 5 (mux slot 1).
inline constexpr const char* kExampleFrame =
    "kestrovan.org 3C00000000000003006400000000000000000501000001FF00";

}  // namespace kestrovan::testing
