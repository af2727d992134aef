#pragma once
// Collects the log lines written while it lives (shared by the chip tests).

#include <string>
#include <string_view>
#include <vector>

#include "logger/logger.h"

namespace chips_test {

class LogCapture {
 public:
  LogCapture() {
    logger::SetSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() { logger::SetSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // "E: message" for each line, stripping the time and caller, so tests compare level and text exactly.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      auto lvl = l.find('[');
      auto msg = l.find("]: ");
      std::string text = l.substr(msg + 3);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      out.push_back(std::string(1, l[lvl + 1]) + ": " + text);
    }
    return out;
  }
  void Clear() { lines.clear(); }

  std::vector<std::string> lines;
};

}  // namespace chips_test
