#pragma once
// The three built-in resources, embedded when the program is built: the Intel HEX text that the machine
// receives over its serial line at start-up, and the two program images that the toolbar buttons "1"
// and "2" load at 0100h, with what each program is. By default they are our own CP/M programs
// (resources/*.asm); a build with TARVEL_RESOURCES_DIR embeds that folder's serial.hex, ram1.bin and
// ram2.bin instead, described by TARVEL_RAM1_TITLE and TARVEL_RAM2_TITLE.

#include <cstdint>
#include <span>
#include <string_view>

namespace resources {

std::span<const uint8_t> SerialBytes();
std::span<const uint8_t> RamBytes1();
std::span<const uint8_t> RamBytes2();
// What the programs are, as a phrase for "Load ... at 0100h" (UTF-8).
std::string_view RamTitle1();
std::string_view RamTitle2();

}  // namespace resources
