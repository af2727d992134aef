#include "ruzoz240/pic/pic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/logCapture.h"

namespace ruzoz240::pic {
namespace {

using ::testing::ElementsAre;

struct IrrCase {
  std::vector<uint8_t> raise;
  std::vector<uint8_t> reads;  // successive IRR() results
};

class IrrSequence : public ::testing::TestWithParam<IrrCase> {};

TEST_P(IrrSequence, EachReadClearsOnlyTheHighestPendingRequest) {
  I8259 pic;
  for (uint8_t r : GetParam().raise) pic.SetIRQ(r);
  std::vector<uint8_t> got;
  for (size_t i = 0; i < GetParam().reads.size(); ++i) got.push_back(pic.IRR());
  EXPECT_EQ(got, GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(Cases, IrrSequence,
                         ::testing::Values(IrrCase{{4, 1}, {0x12, 0x02, 0x00}},           // timer and key
                                           IrrCase{{7, 4}, {0x90, 0x10, 0x00}},           //
                                           IrrCase{{0, 1, 2}, {0x07, 0x03, 0x01, 0x00}},  // lowest last
                                           IrrCase{{1, 1}, {0x02, 0x00}},  // raising twice is one request
                                           IrrCase{{}, {0x00, 0x00}}));

TEST(I8259, OutOfRangeRequestIsLoggedAndIgnored) {
  I8259 pic;
  pic.SetIRQ(3);
  testsupport::LogCapture log;
  pic.SetIRQ(8);
  pic.SetIRQ(255);
  EXPECT_THAT(log.Messages(), ElementsAre("W: SetIRQ out of range [0..7]: 8", "W: SetIRQ out of range [0..7]: 255"));
  EXPECT_EQ(pic.IRR(), 0x08);
}

TEST(I8259, ControlByteIsStoredApartFromRequests) {
  I8259 pic;
  EXPECT_EQ(pic.CSW(), 0);
  pic.SetIRQ(2);
  pic.SetCSW(0x5A);
  EXPECT_EQ(pic.CSW(), 0x5A);
  EXPECT_EQ(pic.PeekIRR(), 0x04);
}

// The GUI thread raises the key request while the emulator thread raises the timer request and reads
// port 80h. The key request is only raised again once the previous one was acknowledged, so every raise
// must be acknowledged exactly once; a read-modify-write that is not indivisible loses some.
TEST(I8259, KeyRequestRaisedDuringReadsIsNeverLost) {
  constexpr int kKeys = 20000;
  I8259 pic;
  std::atomic<bool> done{false};
  int keyAcks = 0;

  std::thread emulator([&] {
    unsigned i = 0;
    while (!done.load() || pic.PeekIRR() != 0) {
      if ((i++ & 1) == 0) pic.SetIRQ(4);
      uint8_t v = pic.IRR();
      if ((v & 0x10) == 0 && (v & 0x02) != 0) ++keyAcks;  // bit 1 was the highest, so it was cleared
    }
  });
  std::thread gui([&] {
    for (int k = 0; k < kKeys; ++k) {
      while (pic.PeekIRR() & 0x02) std::this_thread::yield();
      pic.SetIRQ(1);
    }
    done.store(true);
  });
  gui.join();
  emulator.join();
  EXPECT_EQ(keyAcks, kKeys);
  EXPECT_EQ(pic.PeekIRR(), 0);
}

}  // namespace
}  // namespace ruzoz240::pic
