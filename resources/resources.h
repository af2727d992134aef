#pragma once
// The three built-in resources, embedded when the program is built: the Intel HEX text that the machine
// receives over its serial line at start-up, and the two program images that the toolbar buttons "1"
// and "2" load at 0100h. By default they are our own CP/M programs (resources/*.asm); a build with
// TARVEL_RESOURCES_DIR embeds that folder's serial.hex, ram1.bin and ram2.bin instead.

#include <cstdint>
#include <span>

namespace resources {

std::span<const uint8_t> SerialBytes();
std::span<const uint8_t> RamBytes1();
std::span<const uint8_t> RamBytes2();

}  // namespace resources
