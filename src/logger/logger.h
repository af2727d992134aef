#pragma once
// The process-wide logger. Every line reads
//   2026-12-20T04:46:32[W][file.cpp:12]: message
// Levels from the most severe: P (panic: the process ends abnormally right after the line), F (fatal:
// exit status 1 right after the line), E, W, I, D, T. The level is always debug, so T lines are dropped.
// Whole lines are written under one lock, so lines from different threads never interleave.
//
// Use the macros, which capture the caller's file and line and take {fmt} format strings:
//   LOG_I("Port {} incorrect, using default: {}", port, 10000);

#include <fmt/format.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace logger {

enum class Level : uint8_t { Panic = 0, Fatal = 1, Error = 2, Warning = 3, Info = 4, Debug = 5, Trace = 6 };

struct Entry {
  std::time_t time = 0;
  Level level = Level::Info;
  std::string_view message;
  const char* file = nullptr;  // nullptr: the entry carries no caller
  int line = 0;
};

// Turns one entry into one line of bytes; never fails.
struct LogFormatter {
  bool reportCaller = true;
  std::string Format(const Entry& e) const;
};

// The letter printed for a level: the initial of its upper-cased name, "U" for a value outside the seven.
char LevelLetter(Level level);

// Installs LogFormatter, the debug level, caller reporting and standard output as the destination.
void InitLogging();

// Redirects whole formatted lines (tests capture them this way); an empty function restores stdout.
void SetSink(std::function<void(std::string_view)> sink);

void Write(Level level, const char* file, int line, std::string_view message);

template <class... Args>
void Log(Level level, const char* file, int line, fmt::format_string<Args...> f, Args&&... args) {
  if (level == Level::Trace) return;  // the level is always debug
  Write(level, file, line, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace logger

#define LOG_P(...) ::logger::Log(::logger::Level::Panic, __FILE__, __LINE__, __VA_ARGS__)
#define LOG_F(...) ::logger::Log(::logger::Level::Fatal, __FILE__, __LINE__, __VA_ARGS__)
#define LOG_E(...) ::logger::Log(::logger::Level::Error, __FILE__, __LINE__, __VA_ARGS__)
#define LOG_W(...) ::logger::Log(::logger::Level::Warning, __FILE__, __LINE__, __VA_ARGS__)
#define LOG_I(...) ::logger::Log(::logger::Level::Info, __FILE__, __LINE__, __VA_ARGS__)
#define LOG_D(...) ::logger::Log(::logger::Level::Debug, __FILE__, __LINE__, __VA_ARGS__)
#define LOG_T(...) ::logger::Log(::logger::Level::Trace, __FILE__, __LINE__, __VA_ARGS__)
