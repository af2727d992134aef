#pragma once
// The program's version text and build time, fixed when it is built (version.cmake writes them).

namespace app {
extern const char* const Version;
extern const char* const BuildTime;
}  // namespace app
