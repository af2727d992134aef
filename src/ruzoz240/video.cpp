#include "ruzoz240/video.h"

#include <algorithm>
#include <cstring>

#include "ruzoz240/computer.h"

namespace ruzoz240 {

void CaptureFrame(const ComputerType& computer, Frame& frame) {
  frame.vram = computer.VideoBlock().memory;
  const VideoRegs r = computer.VideoRegisters();
  frame.colorMode = r.colorMode;
  frame.palette = r.palette;
  frame.bgColor = r.bgColor;
  frame.vShift = r.vShift;
  frame.hShift = r.hShift;
}

void RenderFrame(const Frame& frame, uint32_t* out) {
  RenderRows(frame, out, 0, kScreenHeight);
}

void RenderRows(const Frame& frame, uint32_t* out, int y0, int y1) {
  const VideoRegs r = frame.Regs();
  const uint8_t* block = frame.vram.data();
  for (int yy = std::max(y0, 0); yy < std::min(y1, kScreenHeight); ++yy) {
    const auto y = static_cast<uint16_t>(yy);
    uint32_t* row = out + size_t{2} * y * kRasterSize;
    if (r.colorMode) {
      for (uint16_t x = 0; x < kColorWidth; ++x) {
        const Color c = PixelColor(block, r, x, y);
        row[2 * x] = c;
        row[2 * x + 1] = c;
      }
    } else {
      for (uint16_t x = 0; x < kMonoWidth; ++x) row[x] = PixelColor(block, r, x, y);
    }
    // Every machine line is two raster lines high.
    std::memcpy(row + kRasterSize, row, kRasterSize * sizeof(uint32_t));
  }
}

std::bitset<kScreenHeight> ChangedRows(const Frame& before, const Frame& now) {
  std::bitset<kScreenHeight> rows;
  if (before.Regs() != now.Regs()) return rows.set();
  // In both modes the low byte of a block offset is the memory line the byte belongs to: fold the
  // differences of the whole block into one byte per line (a loop the compiler vectorises).
  std::array<uint8_t, 256> diff{};
  for (size_t column = 0; column < now.vram.size(); column += 256) {
    for (size_t line = 0; line < 256; ++line) diff[line] |= before.vram[column + line] ^ now.vram[column + line];
  }
  for (unsigned line = 0; line < 256; ++line) {
    if (diff[line] != 0) rows.set((line - now.vShift) & 0xFF);  // screen row y shows line y + vShift
  }
  return rows;
}

}  // namespace ruzoz240
