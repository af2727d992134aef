#pragma once
// The window toolkit's names of non-character keys and the byte the machine receives for each; 0 means
// the key is ignored. Printable characters never come through here.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace ruzoz240 {

inline constexpr std::array<std::pair<std::string_view, uint8_t>, 28> RemapCmdKey = {{
    {"Escape", 0x1B}, {"Return", 0x0D}, {"Tab", 0x09},      {"BackSpace", 0x08}, {"Insert", 0x00}, {"Delete", 0x08},
    {"Right", 0x18},  {"Left", 0x08},   {"Down", 0x0A},     {"Up", 0x19},        {"Prior", 0x00},  {"Next", 0x00},
    {"Home", 0x0C},   {"End", 0x1A},    {"F1", 0x00},       {"F2", 0x00},        {"F3", 0x00},     {"F4", 0x00},
    {"F5", 0x00},     {"F6", 0x00},     {"F7", 0x00},       {"F8", 0x00},        {"F9", 0x00},     {"F10", 0x00},
    {"F11", 0x00},    {"F12", 0x00},    {"KP_Enter", 0x0A}, {"", 0x00},
}};

// The code for a key name; 0 for the ignored keys and for names not in the table.
constexpr uint8_t RemapKeyCode(std::string_view name) {
  for (const auto& [key, code] : RemapCmdKey) {
    if (key == name) return code;
  }
  return 0;
}

}  // namespace ruzoz240
