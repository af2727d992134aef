// Start-up failures of the real executable: each ends the process with its one log line, before any
// window exists (no display is needed).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string out;
  int status = -1;  // exit status, or -1 when it did not exit normally
};

Outcome RunTarvel(const fs::path& dir) {
  // No display is reachable: had the toolkit started, it would have ended the process with its own
  // complaint after the expected line, so these runs also show that start-up stops before any window.
  const std::string cmd = "cd '" + dir.string() +
                          "' && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 30 '" TARVEL_BINARY_DIR
                          "/run/tarvel' 2>&1";
  Outcome r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = ::pclose(p);
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  return r;
}

struct StartupTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tarvel-startup-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
};

const std::regex kBanner(R"(^Starting Zodav-240\.2 emulator \S+ build at \S+\n)");

TEST_F(StartupTest, ConfigurationFailuresEndTheProcessAfterTheirPanicLine) {
  struct Case {
    const char* yaml;  // nullptr: no file at all
    const char* line;
  };
  const Case cases[] = {
      {nullptr, R"(\[P\]\[[^\]]+\]: Can not open config file: open tarvel\.yml: no such file or directory\n$)"},
      {"debugger: [\n", R"(\[P\]\[[^\]]+\]: Config file error: .+\n$)"},
      {"debugger:\n  port: eighty\n", R"(\[P\]\[[^\]]+\]: Config file error: .+\n$)"},
  };
  for (const auto& c : cases) {
    fs::remove(dir / "tarvel.yml");
    if (c.yaml) Write("tarvel.yml", c.yaml);
    const Outcome r = RunTarvel(dir);
    EXPECT_TRUE(std::regex_search(r.out, kBanner)) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(c.line))) << r.out;
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.status, 124) << "it did not stop: " << r.out;  // timeout's status
  }
}

TEST_F(StartupTest, UnreadableOrShortRomEndsWithStatusOne) {
  Write("good.bin", std::string(8192, '\0'));
  Write("short.bin", std::string(100, '\0'));
  for (const char* yaml :
       {"monitorFile: missing.bin\ncpmFile: good.bin\n", "monitorFile: good.bin\ncpmFile: short.bin\n"}) {
    Write("tarvel.yml", yaml);
    const Outcome r = RunTarvel(dir);
    EXPECT_TRUE(std::regex_search(r.out, kBanner)) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\n\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\[F\]\[[^\]]+\]: .+\n$)")))
        << r.out;
    EXPECT_EQ(r.status, 1) << r.out;
  }
}

// What cannot be read as a file ends start-up at once with its one line: a FIFO without a writer does
// not hang it, /dev/zero does not fill the memory, and a directory is no longer taken for an empty file.
TEST_F(StartupTest, ConfigurationOrRomThatIsNotARegularFileEndsStartUpAtOnce) {
  fs::create_directory(dir / "sub");
  Write("good.bin", std::string(8192, '\0'));
  Write("large.yml", std::string(2 << 20, '#'));
  struct Kind {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Kind kinds[] = {
      {"directory", [](const fs::path& p) { fs::create_directory(p); }},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"/dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"link to a directory", [this](const fs::path& p) { fs::create_directory_symlink(dir / "sub", p); }},
  };
  for (const Kind& k : kinds) {
    fs::remove_all(dir / "tarvel.yml");
    k.make(dir / "tarvel.yml");
    Outcome r = RunTarvel(dir);
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex(R"(\[P\]\[[^\]]+\]: Can not open config file: tarvel\.yml: not a regular file\n$)")))
        << k.name << ": " << r.out;
    EXPECT_EQ(r.status, 2) << k.name << ": " << r.out;

    fs::remove_all(dir / "tarvel.yml");
    fs::remove_all(dir / "rom.bin");
    k.make(dir / "rom.bin");
    Write("tarvel.yml", "monitorFile: good.bin\ncpmFile: rom.bin\n");
    r = RunTarvel(dir);
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\[F\]\[[^\]]+\]: rom\.bin: not a regular file\n$)")))
        << k.name << ": " << r.out;
    EXPECT_EQ(r.status, 1) << k.name << ": " << r.out;
  }
  fs::remove_all(dir / "tarvel.yml");
  fs::rename(dir / "large.yml", dir / "tarvel.yml");
  const Outcome r = RunTarvel(dir);
  EXPECT_TRUE(std::regex_search(
      r.out, std::regex(R"(\[P\]\[[^\]]+\]: Can not open config file: tarvel\.yml: larger than 1048576 bytes\n$)")))
      << r.out;
  EXPECT_EQ(r.status, 2) << r.out;
}

// A floppy image to auto-load that is no regular file is reported and start-up goes on: a FIFO does not
// hold it up. It ends only at the toolkit, which finds no display here.
TEST_F(StartupTest, AnAutoLoadThatIsNotARegularFileIsReportedAndStartUpGoesOn) {
  Write("good.bin", std::string(8192, '\0'));
  ASSERT_EQ(::mkfifo((dir / "fifo.img").c_str(), 0600), 0);
  fs::create_directory(dir / "sub.img");
  Write("tarvel.yml",
        "monitorFile: good.bin\ncpmFile: good.bin\n"
        "fdc:\n  autoLoadB: true\n  floppyB: fifo.img\n  autoLoadC: true\n  floppyC: sub.img\n");
  const Outcome r = RunTarvel(dir);
  EXPECT_NE(r.status, 124) << "it hung: " << r.out;
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\[D\]\[[^\]]+\]: Load Floppy content from file fifo\.img\.\n)"
                                                  R"(.*\[E\]\[[^\]]+\]: fifo\.img: not a regular file\n)"
                                                  R"(.*\[D\]\[[^\]]+\]: Load Floppy content from file sub\.img\.\n)"
                                                  R"(.*\[E\]\[[^\]]+\]: sub\.img: not a regular file\n)")))
      << r.out;
  EXPECT_TRUE(r.out.find("display") != std::string::npos) << "start-up did not reach the toolkit: " << r.out;
}

}  // namespace
