#pragma once
// The screen: one 16 KB RAM block shown as 512x256 monochrome (1 bit per pixel) or 256x256 colour (two bit
// planes). The pixel rule below is the only one; GetPixel and the frame renderer both use it.

#include <array>
#include <bitset>
#include <cstdint>

namespace ruzoz240 {

class ComputerType;

// 0xAARRGGBB.
using Color = uint32_t;

inline constexpr Color CWhite = 0xFFEEEEEE;
inline constexpr Color CLGreen = 0xFF00FF00;
inline constexpr Color CBlack = 0xFF000000;

inline constexpr std::array<Color, 8> BgColorPalette = {
    0xFF000000, 0xFF2A6099, 0xFF127622, 0xFF729FCF, 0xFFFF0000, 0xFFBF00BF, 0xFF000000, 0xFFEEEEEE,
};

inline constexpr std::array<Color, 8> MonoPalette = {
    0xFFEEEEEE, 0xFFFF0000, 0xFF127622, 0xFF2A6099, 0xFF729FCF, 0xFFFFFF00, 0xFF00FF00, 0xFF000000,
};

// Entry 0 of each row is never shown: colour number 0 is always the background.
inline constexpr std::array<std::array<Color, 4>, 8> ColorPalette = {{
    {0xFF000000, 0xFF127622, 0xFF2A6099, 0xFFFF0000},
    {0xFFEEEEEE, 0xFF127622, 0xFF2A6099, 0xFFFF0000},
    {0xFF127622, 0xFF2A6099, 0xFFBF00BF, 0xFF729FCF},
    {0xFF000000, 0xFF127622, 0xFFFFFF00, 0xFFEEEEEE},
    {0xFF000000, 0xFF127622, 0xFF729FCF, 0xFFFF0000},
    {0xFF000000, 0xFFFF0000, 0xFF2A6099, 0xFF729FCF},
    {0xFF2A6099, 0xFFEEEEEE, 0xFF729FCF, 0xFFFF0000},
    {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000},
}};

inline constexpr int kScreenHeight = 256;
inline constexpr int kMonoWidth = 512;
inline constexpr int kColorWidth = 256;
inline constexpr int kRasterSize = 512;  // the window's raster is kRasterSize x kRasterSize

struct VideoRegs {
  bool colorMode = false;
  uint8_t palette = 0;  // 0..7
  uint8_t bgColor = 0;  // 0..7
  uint8_t vShift = 0;
  uint8_t hShift = 0;  // 7 is no shift

  bool operator==(const VideoRegs&) const = default;
};

// The colour of screen pixel (x, y) of a 16 KB video block under the given registers. The colour is
// picked by indexing, not branching, since lit and unlit pixels alternate unpredictably.
constexpr Color PixelColor(const uint8_t* block, const VideoRegs& r, uint16_t x, uint16_t y) {
  if (y > 255) return CWhite;
  const unsigned line = (y + r.vShift) & 0xFF;
  const unsigned h = (r.hShift - 7u) & 0xFF;
  if (!r.colorMode) {
    if (x > 511) return CWhite;
    const unsigned p = (x + h) & 0x1FF;
    const unsigned lit = (block[(p >> 3) * 256 + line] >> (p & 7)) & 1;
    // Palette 6 is green on black whatever the background.
    const bool green = r.palette == 6;
    const Color colors[2] = {green ? CBlack : BgColorPalette[r.bgColor & 7],
                             green ? CLGreen : MonoPalette[r.palette & 7]};
    return colors[lit];
  }
  if (x > 255) return CWhite;
  const unsigned p = (x + h) & 0xFF;
  const unsigned base = (p >> 3) * 512 + line;
  const unsigned bit = p & 7;
  const unsigned n = ((block[base] >> bit) & 1) | (((block[base + 256] >> bit) & 1) << 1);
  // Colour number 0 is always the background.
  const auto& row = ColorPalette[r.palette & 7];
  const Color colors[4] = {BgColorPalette[r.bgColor & 7], row[1], row[2], row[3]};
  return colors[n];
}

// What the renderer needs of the machine, copied under the machine lock once per frame.
struct Frame {
  std::array<uint8_t, 16384> vram{};
  bool colorMode = false;
  uint8_t palette = 0, bgColor = 0, vShift = 0, hShift = 0;

  VideoRegs Regs() const { return {colorMode, palette, bgColor, vShift, hShift}; }
};

// Call with the machine lock held.
void CaptureFrame(const ComputerType& computer, Frame& frame);

// Renders the 512x512 window raster (row-major, 0xAARRGGBB): raster pixel (x, y) shows machine pixel
// (colorMode ? x/2 : x, y/2). Needs no lock.
void RenderFrame(const Frame& frame, uint32_t* argb512x512);
// The same for machine rows y0 .. y1-1 only (raster rows 2*y0 .. 2*y1-1); the other rows stay as they are.
void RenderRows(const Frame& frame, uint32_t* argb512x512, int y0, int y1);

// The machine rows that look different in `now` than in `before`: all of them when a video register
// differs, otherwise those that show a memory line with a changed byte.
std::bitset<kScreenHeight> ChangedRows(const Frame& before, const Frame& now);

}  // namespace ruzoz240
