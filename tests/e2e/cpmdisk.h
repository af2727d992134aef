#pragma once
// Disk images in our CP/M format made and read on the host with cpmtools and rom/diskdefs, the way
// a user does it: a blank image (E5h throughout, as a freshly formatted disk), cpmcp to put files on
// it and take them off, cpmls to see the directory.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "machine.h"
#include "support/tempDir.h"

namespace e2e {

inline constexpr const char* kCpmtoolsDir = TARVEL_CPMTOOLS_DIR;

inline bool HaveCpmtools() {
  return kCpmtoolsDir[0] != '\0';
}

class CpmDisk {
 public:
  static constexpr size_t kImageSize = 737'280;

  CpmDisk() {
    std::filesystem::copy_file(TARVEL_SOURCE_DIR "/rom/diskdefs", dir.file("diskdefs"));
    testsupport::WriteFile(Path(), std::vector<uint8_t>(kImageSize, 0xE5));
  }

  // A copy of the image at `image`.
  explicit CpmDisk(const std::string& image) : CpmDisk() {
    std::filesystem::copy_file(image, Path(), std::filesystem::copy_options::overwrite_existing);
  }

  std::string Path() const { return dir.file("disk.img"); }

  // Puts a host file with these bytes on the disk as NAME.TYP of the user.
  void Put(const std::string& name, const std::vector<uint8_t>& bytes, int user = 0) {
    testsupport::WriteFile(dir.file("in.bin"), bytes);
    Run("cpmcp -f tarvel disk.img in.bin " + std::to_string(user) + ":" + name);
  }

  // The file's bytes as cpmcp copies them off (whole records for the files our programs write).
  std::vector<uint8_t> Get(const std::string& name) {
    std::filesystem::remove(dir.file("out.bin"));
    Run("cpmcp -f tarvel disk.img 0:" + name + " out.bin");
    return ReadFile(dir.file("out.bin"));
  }

  // Every file of user 0 with its size as cpmls shows it, in bytes ("NAME.TYP" -> bytes).
  std::map<std::string, size_t> List() {
    std::map<std::string, size_t> files;
    std::istringstream in(Run("cpmls -f tarvel -l disk.img"));
    std::string line;
    while (std::getline(in, line)) {
      // "-rw-rw-rw-   20000 Jan 01 1970  big.bin"
      std::istringstream fields(line);
      std::string mode, month, day, year, name;
      size_t size;
      if (!(fields >> mode >> size >> month >> day >> year >> name)) continue;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      files[name] = size;
    }
    return files;
  }

  // A shell command in the disk's folder (names come from the tests themselves); its standard output.
  std::string Run(const std::string& command) {
    const std::string full = "cd '" + dir.path().string() + "' && PATH='" + kCpmtoolsDir + "':$PATH " + command;
    FILE* pipe = ::popen(full.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << full;
    if (!pipe) return {};
    std::string out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << full << "\n" << out;
    return out;
  }

 private:
  testsupport::TempDir dir;
};

// Programs our tests assemble, as their bytes.
inline std::vector<uint8_t> TestProgram(const std::string& name) {
  auto bytes = ReadFile(std::string(TARVEL_E2E_PROGRAMS) + "/" + name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

}  // namespace e2e
