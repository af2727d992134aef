/*
 * Turns each message into one stamped line and delivers it to the installed sink, or to stdout
 * when there is none. Write formats and delivers under gMutex, which also guards the formatter and
 * sink that InitLogging and SetSink change. Panic and Fatal then end the process.
 */
#include "logger/logger.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace logger {
namespace {

std::mutex gMutex;
LogFormatter gFormatter{.reportCaller = false};
std::function<void(std::string_view)> gSink;

std::string_view BaseName(const char* path) {
  std::string_view p(path);
  auto slash = p.find_last_of('/');
  return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

}  // namespace

char LevelLetter(Level level) {
  switch (level) {
    case Level::Panic: return 'P';
    case Level::Fatal: return 'F';
    case Level::Error: return 'E';
    case Level::Warning: return 'W';
    case Level::Info: return 'I';
    case Level::Debug: return 'D';
    case Level::Trace: return 'T';
  }
  return 'U';
}

std::string LogFormatter::Format(const Entry& e) const {
  std::tm tm{};
  localtime_r(&e.time, &tm);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &tm);
  std::string out;
  // Time, brackets, letter and newline take 27 bytes, so 48 leaves 21 for the caller; a longer one
  // only costs a reallocation.
  out.reserve(48 + e.message.size());
  out += when;
  out += '[';
  out += LevelLetter(e.level);
  out += "][";
  if (reportCaller && e.file != nullptr) {
    out += BaseName(e.file);
    out += ':';
    out += std::to_string(e.line);
  } else {
    out += '-';
  }
  out += "]: ";
  out += e.message;
  out += '\n';
  return out;
}

void InitLogging() {
  std::lock_guard lock(gMutex);
  gFormatter.reportCaller = true;
  gSink = nullptr;
}

void SetSink(std::function<void(std::string_view)> sink) {
  std::lock_guard lock(gMutex);
  gSink = std::move(sink);
}

void Write(Level level, const char* file, int line, std::string_view message) {
  Entry e{.time = std::time(nullptr), .level = level, .message = message, .file = file, .line = line};
  {
    // The sink runs with this non-recursive lock held, so it must not log or call SetSink.
    std::lock_guard lock(gMutex);
    std::string text = gFormatter.Format(e);
    if (gSink) {
      gSink(text);
    } else {
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fflush(stdout);
    }
  }
  if (level == Level::Panic) {
    // _Exit runs no destructors or exit handlers, so buffered output is flushed first.
    std::fflush(nullptr);
    std::_Exit(2);
  }
  if (level == Level::Fatal) {
    std::fflush(nullptr);
    std::_Exit(1);
  }
}

}  // namespace logger
