#pragma once
// Captures the process-wide logger's lines for the lifetime of the object, so a test can check which
// lines a call wrote. Lines may arrive from other threads (the remote debugger's, the emulator loop's);
// appends and the query helpers lock, while `lines` itself is for reading once those threads are quiet.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "logger/logger.h"

namespace testsupport {

class LogCapture {
 public:
  LogCapture() {
    logger::SetSink([this](std::string_view line) {
      std::lock_guard lock(mu);
      lines.emplace_back(line);
    });
  }
  ~LogCapture() { logger::SetSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The message part of a line ("...]: message\n" gives "message\n").
  static std::string Message(const std::string& line) {
    const auto at = line.find("]: ");
    return at == std::string::npos ? line : line.substr(at + 3);
  }
  // The level letter of a line ("2026-..T..[W][f.cpp:1]: ..." gives 'W').
  static char Level(const std::string& line) {
    const auto at = line.find('[');
    return at == std::string::npos || at + 1 >= line.size() ? '?' : line[at + 1];
  }

  bool Contains(std::string_view text) const {
    std::lock_guard lock(mu);
    for (const auto& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // A line of the given level (one letter) that holds the text.
  bool Has(std::string_view level, std::string_view text) const {
    std::lock_guard lock(mu);
    for (const auto& l : lines) {
      if (level.size() == 1 && Level(l) == level[0] && l.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // "E: message" for each line, without the time, the caller and the final line feed.
  std::vector<std::string> Messages() const {
    std::lock_guard lock(mu);
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      std::string text = Message(l);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      out.push_back(std::string(1, Level(l)) + ": " + text);
    }
    return out;
  }
  void Clear() {
    std::lock_guard lock(mu);
    lines.clear();
  }

  std::vector<std::string> lines;

 private:
  mutable std::mutex mu;
};

}  // namespace testsupport
