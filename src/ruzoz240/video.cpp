#include "ruzoz240/video.h"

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
  const VideoRegs r = frame.Regs();
  const uint8_t* block = frame.vram.data();
  for (uint16_t y = 0; y < kScreenHeight; ++y) {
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

}  // namespace ruzoz240
