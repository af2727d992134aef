#pragma once
// The monotonic clock the pacing loops run on, in nanoseconds.
// Used by the pacing loop and the window.

#include <chrono>
#include <cstdint>

namespace nanotime {

inline int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace nanotime
