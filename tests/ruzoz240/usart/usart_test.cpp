#include "ruzoz240/usart/usart.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/logCapture.h"

namespace ruzoz240::usart {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::vector<uint8_t> kThree{0x3A, 0x31, 0x30};

TEST(I8251, StatusAndReceiveBeforeAnyCommand) {
  I8251 s;
  EXPECT_EQ(s.Status(), 0x01);
  s.SetRxBytes(kThree);
  EXPECT_EQ(s.Status(), 0x03) << "receiver ready even while the receiver is off";
  testsupport::LogCapture log;
  EXPECT_EQ(s.Receive(), 0);
  EXPECT_THAT(log.Messages(), ElementsAre("D: Receive: receiver disabled"));
  EXPECT_EQ(s.RxPending(), 3u);
}

TEST(I8251, ReceivesQueuedBytesInOrderThenReportsEmpty) {
  I8251 s;
  s.SetRxBytes(kThree);
  s.Command(0x4E);  // mode word
  s.Command(0x05);  // receiver and transmitter on
  EXPECT_EQ(s.Status(), 0x07);
  testsupport::LogCapture log;
  std::vector<uint8_t> got;
  for (int i = 0; i < 3; ++i) got.push_back(s.Receive());
  EXPECT_EQ(got, kThree);
  EXPECT_EQ(s.Receive(), 0);
  EXPECT_THAT(log.Messages(),
              ElementsAre("D: Receive: 3a", "D: Receive: 31", "D: Receive: 30", "D: Receive: empty buffer"));
  EXPECT_EQ(s.Status(), 0x05);
}

// Appending while part of the queue has been read must keep the unread bytes first.
TEST(I8251, AppendAfterPartialReadKeepsOrder) {
  I8251 s;
  s.Command(0x4E);
  s.Command(0x04);
  s.SetRxBytes(kThree);
  EXPECT_EQ(s.Receive(), 0x3A);
  const std::vector<uint8_t> more{0x0D, 0x0A};
  s.SetRxBytes(more);
  std::vector<uint8_t> got;
  while (s.Status() & I8251::kRxReady) got.push_back(s.Receive());
  EXPECT_EQ(got, (std::vector<uint8_t>{0x31, 0x30, 0x0D, 0x0A}));
  s.SetRxBytes(more);  // after draining completely
  EXPECT_EQ(s.Receive(), 0x0D);
}

TEST(I8251, LongStartUpTextComesOutWhole) {
  std::vector<uint8_t> text(43804);
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>(i * 7 + i / 251);
  I8251 s;
  s.SetRxBytes(text);
  s.Command(0x4E);
  s.Command(0x37);
  logger::SetSink([](std::string_view) {});  // one debug line per byte
  std::vector<uint8_t> got;
  got.reserve(text.size());
  while (s.Status() & I8251::kRxReady) got.push_back(s.Receive());
  logger::SetSink(nullptr);
  EXPECT_EQ(got, text);
}

TEST(I8251, TransmitterReadyDropsAfterSixteenBytes) {
  I8251 s;
  s.Command(0x4E);
  s.Command(0x01);
  testsupport::LogCapture log;
  for (int i = 0; i < 15; ++i) s.Send(static_cast<uint8_t>(0x41 + i));
  EXPECT_EQ(s.Status() & I8251::kTxReady, 0x01);
  s.Send(0x50);
  EXPECT_EQ(s.Status(), 0x04);
  s.Send(0xAB);  // accepted and logged, though the full queue keeps only the first sixteen
  EXPECT_EQ(s.Status(), 0x04);
  ASSERT_EQ(log.lines.size(), 17u);
  EXPECT_EQ(log.Messages().front(), "D: Send byte: 41");
  EXPECT_EQ(log.Messages().back(), "D: Send byte: ab");
  EXPECT_EQ(s.TxBytes().size(), 16u);
  EXPECT_EQ(s.TxBytes()[15], 0x50);
  s.Command(0x40);
  EXPECT_EQ(s.Status() & I8251::kTxReady, 0x01) << "internal reset empties the queue";
}

TEST(I8251, SendWithTransmitterOffDoesNothing) {
  I8251 s;
  s.Command(0x4E);
  s.Command(0x04);
  testsupport::LogCapture log;
  s.Send(0x41);
  EXPECT_THAT(log.lines, IsEmpty());
  EXPECT_TRUE(s.TxBytes().empty());
}

// The usual initialisation: three zeros (a mode word, then two command words), internal reset, the real
// mode word, then receiver and transmitter on.
TEST(I8251, CommonInitialisationSequence) {
  I8251 s;
  s.SetRxBytes(kThree);
  s.Tick();
  s.Command(0x00);
  EXPECT_EQ(s.InitState(), 3);
  EXPECT_EQ(s.Mode(), 0x00);
  s.Command(0x00);
  s.Command(0x00);
  EXPECT_FALSE(s.RxEnabled());
  EXPECT_FALSE(s.TxEnabled());
  s.Command(0x40);
  EXPECT_EQ(s.InitState(), 0);
  EXPECT_EQ(s.Counter(), 0u);
  EXPECT_EQ(s.RxPending(), 0u) << "reset discards bytes still waiting";
  s.Command(0x4E);
  EXPECT_EQ(s.Mode(), 0x4E);
  s.Command(0x37);
  EXPECT_TRUE(s.RxEnabled());
  EXPECT_TRUE(s.TxEnabled());
  EXPECT_EQ(s.Status(), 0x05);
  // A command word with the reset bit and enable bits resets rather than enabling.
  s.Command(0x45);
  EXPECT_FALSE(s.RxEnabled());
  EXPECT_EQ(s.InitState(), 0);
}

TEST(I8251, TickCountsClocks) {
  I8251 s;
  for (int i = 0; i < 5; ++i) s.Tick();
  EXPECT_EQ(s.Counter(), 5u);
  s.Reset();
  EXPECT_EQ(s.Counter(), 0u);
}

}  // namespace
}  // namespace ruzoz240::usart
