/*
 * Checks the logger from the finished line down to its effect on the process. The formatter tests
 * build an entry by hand, while the macro tests install a sink through SetSink that gathers lines
 * in a local vector, and take it out again before reading the vector. The last test watches the
 * exit codes of the levels that end the process.
 */
#include "logger/logger.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(LoggerTest, LineLayoutWithAndWithoutCaller) {
  logger::LogFormatter withCaller{.reportCaller = true};
  logger::LogFormatter noCaller{.reportCaller = false};
  logger::Entry e{
      .time = 0, .level = logger::Level::Warning, .message = "disk full", .file = "/a/b/fdc.cpp", .line = 42};
  // The entry has time 0, but the date is matched by shape alone, so its value is not pinned; the
  // path /a/b/fdc.cpp must shrink to its last part.
  std::string line = withCaller.Format(e);
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\[W\]\[fdc\.cpp:42\]: disk full\n)")))
      << line;
  EXPECT_TRUE(
      std::regex_match(noCaller.Format(e), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\[W\]\[-\]: disk full\n)")));
  e.file = nullptr;
  EXPECT_NE(withCaller.Format(e).find("[W][-]: disk full\n"), std::string::npos);
}

TEST(LoggerTest, LevelLetters) {
  const std::pair<logger::Level, char> cases[] = {
      {logger::Level::Panic, 'P'},   {logger::Level::Fatal, 'F'},          {logger::Level::Error, 'E'},
      {logger::Level::Warning, 'W'}, {logger::Level::Info, 'I'},           {logger::Level::Debug, 'D'},
      {logger::Level::Trace, 'T'},   {static_cast<logger::Level>(9), 'U'},
  };
  for (auto [level, letter] : cases) EXPECT_EQ(logger::LevelLetter(level), letter);
}

TEST(LoggerTest, MacrosCaptureCallerAndDropTrace) {
  logger::InitLogging();
  std::vector<std::string> lines;
  logger::SetSink([&](std::string_view l) { lines.emplace_back(l); });
  LOG_D("value {:04X}", 0xBEEF);
  // The macro reports its own line, so this must stay directly below LOG_D.
  int line = __LINE__ - 1;
  LOG_T("never shown");
  logger::SetSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[D][logger_test.cpp:" + std::to_string(line) + "]: value BEEF\n"), std::string::npos)
      << lines[0];
}

TEST(LoggerTest, LinesFromThreadsNeverInterleave) {
  std::vector<std::string> lines;
  // The sink appends without a lock, so the logger must hand over lines one at a time.
  logger::SetSink([&](std::string_view l) { lines.emplace_back(l); });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) LOG_I("thread {} line {} {}", t, i, std::string(50, 'x'));
    });
  }
  for (auto& th : threads) th.join();
  logger::SetSink(nullptr);
  ASSERT_EQ(lines.size(), 800u);
  for (const auto& l : lines) {
    EXPECT_EQ(l.back(), '\n');
    EXPECT_EQ(std::count(l.begin(), l.end(), '\n'), 1);
  }
}

TEST(LoggerDeathTest, PanicAndFatalEndTheProcessAfterTheLine) {
  logger::InitLogging();
  // EXPECT_EXIT runs the statement in a child process, so the test itself lives on.
  EXPECT_EXIT(LOG_F("no rom"), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(LOG_P("bad config"), testing::ExitedWithCode(2), "");
}

}  // namespace
