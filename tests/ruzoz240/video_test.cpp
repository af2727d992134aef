/*
 * Checks the colour of single pixels, the scaled raster picture, and the choice of rows to redraw.
 * GetPixel is first pinned down by hand-worked cases and then serves as the reference for
 * RenderFrame, whose full pictures in turn judge redrawing with ChangedRows and RenderRows. The
 * tests write video bytes straight into RAM blocks 3 and 7 and set palette, background, mode and
 * scroll through ports. Random data comes from fixed seeds, so a failure can be repeated.
 */
#include "ruzoz240/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ruzoz240/computer.h"
#include "testMachine.h"

namespace ruzoz240 {
namespace {

using testing::MachineTest;

constexpr Color kRed = 0xFFFF0000, kGrey = 0xFFEEEEEE, kBlack = 0xFF000000, kGreen = 0xFF00FF00;

class VideoTest : public MachineTest {
 protected:
  // In the byte for E1h, bits 0-2 select the palette, bits 3-5 the background, bit 6 colour mode
  // and bit 7 block 7 instead of block 3. For example, 53h means colour mode, background 2,
  // palette 3. A horizontal shift of 7 leaves the picture unmoved.
  void SetRegs(uint8_t e1, uint8_t vShift, uint8_t hShift) {
    computer->IOWrite(0xE1, e1);
    computer->IOWrite(0xC0, vShift);
    computer->IOWrite(0xC2, hShift);
  }
  RamBlock& Block(size_t n) { return computer->Mem().Block(n); }
};

TEST_F(VideoTest, PixelRule) {
  struct Byte {
    uint16_t offset;
    uint8_t value;
  };
  struct Case {
    const char* what;
    uint8_t e1, vShift, hShift;
    std::vector<Byte> bytes;
    uint16_t x, y;
    Color want;
  };
  const Case cases[] = {
      {"below the screen", 0x01, 0, 7, {}, 0, 256, kGrey},
      {"right of the mono screen", 0x01, 0, 7, {}, 1000, 0, kGrey},
      {"right of the colour screen", 0x41, 0, 7, {}, 256, 0, kGrey},
      {"colour, far right", 0x41, 0, 7, {}, 1000, 0, kGrey},
      {"bit 0 is leftmost", 0x01, 0, 7, {{0, 0x01}}, 0, 0, kRed},
      {"bit 7 is rightmost", 0x01, 0, 7, {{0, 0x80}}, 7, 0, kRed},
      {"bit 7 is not pixel 6", 0x01, 0, 7, {{0, 0x80}}, 6, 0, kBlack},
      {"next column", 0x01, 0, 7, {{256, 0x01}}, 8, 0, kRed},
      {"next line", 0x01, 0, 7, {{1, 0x01}}, 0, 1, kRed},
      {"hShift 0 wraps left", 0x01, 0, 0, {{7936, 0x02}}, 0, 0, kRed},
      {"vShift 1, bottom line shows line 0", 0x01, 1, 7, {{0, 0x01}}, 0, 255, kRed},
      {"vShift 1, top line shows line 1", 0x01, 1, 7, {{1, 0x01}}, 0, 0, kRed},
      {"mono background", 0x20, 0, 7, {}, 0, 0, kRed},
      {"palette 6 unlit ignores background", 0x26, 0, 7, {}, 0, 0, kBlack},
      {"palette 6 lit", 0x26, 0, 7, {{0, 0x01}}, 0, 0, kGreen},
      {"palette 7 lit is black", 0x3F, 0, 7, {{0, 0x01}}, 0, 0, kBlack},
      {"colour number 1", 0x53, 0, 7, {{0, 0x01}}, 0, 0, 0xFF127622},
      {"colour number 2", 0x53, 0, 7, {{256, 0x01}}, 0, 0, 0xFFFFFF00},
      {"colour number 3", 0x53, 0, 7, {{0, 0x01}, {256, 0x01}}, 0, 0, kGrey},
      {"colour number 0 is background", 0x53, 0, 7, {}, 0, 0, 0xFF127622},
      {"colour palette 7 lit is black", 0x7F, 0, 7, {{0, 0x01}}, 0, 0, kBlack},
      {"colour next column", 0x42, 0, 7, {{512, 0x01}}, 8, 0, 0xFF2A6099},
      {"colour hShift 0 wraps at 256", 0x40, 0, 0, {{15872, 0x02}}, 0, 0, 0xFF127622},
      {"colour vShift", 0x40, 3, 7, {{256 + 5, 0x04}}, 2, 2, 0xFF2A6099},
  };
  for (const auto& c : cases) {
    // Clearing the block keeps bytes lit by one case out of the next.
    Block(3).memory.fill(0);
    SetRegs(c.e1, c.vShift, c.hShift);
    for (const auto& b : c.bytes) Block(3).memory[b.offset] = b.value;
    EXPECT_EQ(computer->GetPixel(c.x, c.y), c.want) << c.what;
  }
}

TEST_F(VideoTest, BlockSevenIsShownWithoutTouchingMemory) {
  Block(3).memory.fill(0);
  Block(7).memory.fill(0);
  Block(7).memory[0] = 0x01;
  SetRegs(0x01, 0, 7);
  EXPECT_EQ(computer->GetPixel(0, 0), kBlack);
  // 81h differs from 01h only in bit 7, so the red pixel can come only from block 7; block 3 must
  // stay zero, as nothing is copied.
  computer->IOWrite(0xE1, 0x81);
  EXPECT_EQ(computer->GetPixel(0, 0), kRed);
  EXPECT_EQ(Block(3).memory[0], 0);
}

// The renderer and GetPixel share the rule; this proves the raster scaling on top of it.
TEST_F(VideoTest, RenderedFrameMatchesGetPixelEverywhere) {
  std::mt19937 rng(240);
  for (auto& b : Block(3).memory) b = static_cast<uint8_t>(rng());
  struct Scroll {
    uint8_t v, h;
  };
  // Every palette and background pair runs unscrolled, and four of them run with each scroll: 64 +
  // 4 * 4 = 80 combinations, each drawn in mono and in colour.
  std::vector<std::pair<uint8_t, Scroll>> combos;  // E1h value without the mode bit, scrolls
  for (uint8_t e = 0; e < 64; ++e) combos.push_back({e, {0, 7}});
  for (Scroll s : {Scroll{1, 0}, Scroll{255, 200}, Scroll{128, 3}, Scroll{17, 8}}) {
    for (uint8_t e : {0x00, 0x1E, 0x2D, 0x3F}) combos.push_back({e, s});
  }
  std::vector<uint32_t> raster(kRasterSize * kRasterSize);
  Frame frame;
  for (bool color : {false, true}) {
    for (const auto& [e1, s] : combos) {
      SetRegs(static_cast<uint8_t>(e1 | (color ? 0x40 : 0)), s.v, s.h);
      CaptureFrame(*computer, frame);
      RenderFrame(frame, raster.data());
      for (uint16_t y = 0; y < kRasterSize; ++y) {
        for (uint16_t x = 0; x < kRasterSize; ++x) {
          // Mono pixels map one to one across the raster, while colour pixels are two wide; lines
          // are doubled in both modes.
          const uint16_t mx = computer->ScreenWidth() == 512 ? x : x / 2;
          ASSERT_EQ(raster[y * kRasterSize + x], computer->GetPixel(mx, y / 2))
              << "color " << color << " e1 " << int(e1) << " v " << int(s.v) << " h " << int(s.h) << " at " << x << ","
              << y;
        }
      }
    }
  }
}

// What the window does each frame: render only the rows ChangedRows names, over the previous picture.
// The result must be the full picture of the new frame; a change in memory alone names at most one row
// per changed byte (a row can be named and still look the same where two colours coincide).
TEST(ChangedRows, RenderingOnlyThemGivesTheWholeNewPicture) {
  std::mt19937 rng(512);
  auto pick = [&](uint32_t below) { return static_cast<uint32_t>(rng() % below); };
  std::vector<uint32_t> shown(kRasterSize * kRasterSize), full(kRasterSize * kRasterSize);
  Frame before;
  for (auto& b : before.vram) b = static_cast<uint8_t>(rng());
  for (int round = 0; round < 300; ++round) {
    before.colorMode = pick(2) != 0;
    before.palette = static_cast<uint8_t>(pick(8));
    before.bgColor = static_cast<uint8_t>(pick(8));
    before.vShift = static_cast<uint8_t>(rng());
    before.hShift = static_cast<uint8_t>(pick(8));
    RenderFrame(before, shown.data());
    Frame now = before;
    const bool regs = pick(4) == 0;
    // Adding 1 to 255 modulo 256 cannot give the old value back: 200 + 255 becomes 199. So the
    // register really changes.
    if (regs) now.vShift = static_cast<uint8_t>(now.vShift + 1 + pick(255));
    const uint32_t changes = pick(4);
    // The XOR mask is never zero, so each step alters its byte. Two steps may still hit the same
    // row or cancel out, which is why the count of named rows is only bounded by changes.
    for (uint32_t n = changes; n > 0; --n) now.vram[pick(16384)] ^= static_cast<uint8_t>(1 + pick(255));

    const auto rows = ChangedRows(before, now);
    RenderFrame(now, full.data());
    for (int y = 0; y < kScreenHeight; ++y) {
      const auto* a = &shown[size_t{2} * y * kRasterSize];
      const bool differs = !std::equal(a, a + 2 * kRasterSize, &full[size_t{2} * y * kRasterSize]);
      // The check runs one way: a row that differs must be named, but a named row may look the
      // same. It has to come before RenderRows overwrites the old row in shown.
      ASSERT_TRUE(rows[y] || !differs) << "row " << y << " changed unnamed, round " << round;
      if (rows[y]) RenderRows(now, shown.data(), y, y + 1);
    }
    ASSERT_EQ(shown, full) << "round " << round;
    EXPECT_TRUE(regs ? rows.all() : rows.count() <= changes) << "round " << round;
    // Memory changes carry over into the next round, whose new registers are followed by a full
    // redraw of shown.
    before = now;
  }
  EXPECT_TRUE(ChangedRows(before, before).none());
}

}  // namespace
}  // namespace ruzoz240
