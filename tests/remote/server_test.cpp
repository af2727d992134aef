// The TCP side with a fake command side: framing, blank-line runs, line bound, notices, interruption,
// shutdown. The remote-debugger commands themselves are tested over TCP in zrcp_test.cpp.

#include "remote/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "logger/logger.h"
#include "remote/numbers.h"
#include "testClient.h"

namespace {

using remote::Reply;
using remote::Server;
using remote::Session;
using namespace std::chrono_literals;

struct Shared {
  std::atomic<int> ended{0};
  std::atomic<bool> waiting{false};  // a "wait" command is under way

  // Until the session has begun the long command (bytes sent before that would count as pipelined).
  void AwaitWaiting() const {
    for (int i = 0; i < 10000 && !waiting; ++i) std::this_thread::sleep_for(1ms);
  }
};

class FakeSession : public Session {
 public:
  explicit FakeSession(Shared& s) : shared(s) {}
  std::string Banner() override { return "HELLO\n> \n> "; }
  Reply HandleLine(std::string_view line, const std::function<bool()>& interrupted) override {
    auto t = remote::Trim(line);
    if (t.empty()) return {"\n> ", true};
    if (t == "quit") return {"bye\n> ", false};
    if (t == "wait") {
      // Stands for a long-running command: ends only when the client sends more.
      shared.waiting = true;
      while (!interrupted()) std::this_thread::sleep_for(1ms);
      return {"interrupted\n> ", true};
    }
    return {"got:" + std::string(t) + "\n> ", true};
  }
  void End() override { ++shared.ended; }

 private:
  Shared& shared;
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<Server>([this] { return std::make_unique<FakeSession>(shared); });
    ASSERT_FALSE(server->Listen("127.0.0.1", 0));
    server->Start();
    port = server->Port();
    ASSERT_NE(port, 0);
  }
  Shared shared;
  std::unique_ptr<Server> server;
  uint16_t port = 0;
};

TEST_F(ServerTest, BannerLinesAndEndOfStream) {
  {
    zrcptest::Client c(port);
    ASSERT_TRUE(c.Ok());
    EXPECT_EQ(c.ReadUntil("> \n> "), "HELLO\n> \n> ");
    EXPECT_EQ(c.Command("  one \r", "\n> "), "got:one\n> ");
    // Two lines in one piece, CR LF endings.
    c.Send("two\r\nthree\r\n");
    EXPECT_EQ(c.ReadUntil("\n> "), "got:two\n> ");
    EXPECT_EQ(c.ReadUntil("\n> "), "got:three\n> ");
    // A last line without its line feed is not carried out.
    c.Send("four");
  }
  for (int i = 0; i < 1000 && shared.ended == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(shared.ended, 1);
}

TEST_F(ServerTest, BlankLinesArrivedTogetherGetOnePrompt) {
  zrcptest::Client c(port);
  c.ReadUntil("> \n> ");
  c.Send("\n \n\t\nx\n\n");
  EXPECT_EQ(c.ReadUntil("got:x\n> "), "\n> got:x\n> ");
  EXPECT_EQ(c.ReadUntil("\n> "), "\n> ");
  // And nothing more: the run of three gave one prompt.
  EXPECT_EQ(c.Command("y", "\n> "), "got:y\n> ");
}

TEST_F(ServerTest, QuitClosesAfterTheFarewell) {
  zrcptest::Client c(port);
  c.ReadUntil("> \n> ");
  EXPECT_EQ(c.Command("quit", "\n> "), "bye\n> ");
  EXPECT_TRUE(c.ClosedByServer());
}

TEST_F(ServerTest, OverlongLineEndsTheConnectionWithALogLine) {
  std::vector<std::string> lines;
  std::mutex mu;
  logger::SetSink([&](std::string_view l) {
    std::lock_guard lock(mu);
    lines.emplace_back(l);
  });
  zrcptest::Client c(port);
  c.ReadUntil("> \n> ");
  std::string big(remote::kMaxLineLength + 10, 'a');
  c.Send(big);
  EXPECT_TRUE(c.ClosedByServer());
  for (int i = 0; i < 1000 && shared.ended == 0; ++i) std::this_thread::sleep_for(10ms);
  logger::SetSink(nullptr);
  bool found = false;
  for (auto& l : lines) found |= l.find("[E]") != std::string::npos && l.find("longer than") != std::string::npos;
  EXPECT_TRUE(found);
  // The server goes on serving.
  zrcptest::Client d(port);
  EXPECT_EQ(d.ReadUntil("> \n> "), "HELLO\n> \n> ");
}

TEST_F(ServerTest, NoticesGoToTheNewestConnectionAndStopWhenAnyEnds) {
  EXPECT_FALSE(server->HasActive());
  zrcptest::Client a(port);
  a.ReadUntil("> \n> ");
  zrcptest::Client b(port);
  b.ReadUntil("> \n> ");
  // The banner has been written, so the connection is active by now or very soon.
  for (int i = 0; i < 1000 && !server->HasActive(); ++i) std::this_thread::sleep_for(1ms);
  // b's own reply proves its session is running; the notice queued after it follows it.
  EXPECT_EQ(b.Command("ping", "\n> "), "got:ping\n> ");
  server->NotifyActive([] { return std::string("NOTICE\n> "); });
  EXPECT_EQ(b.ReadUntil("NOTICE\n> "), "NOTICE\n> ");
  a.Command("quit", "\n> ");
  ASSERT_TRUE(a.ClosedByServer());
  for (int i = 0; i < 10000 && server->HasActive(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(server->HasActive());
  bool made = false;
  server->NotifyActive([&] {
    made = true;
    return std::string("LOST\n> ");
  });
  EXPECT_FALSE(made);
  EXPECT_EQ(b.Command("ping", "\n> "), "got:ping\n> ");
}

TEST_F(ServerTest, LongCommandStopsWhenTheClientSendsMore) {
  zrcptest::Client c(port);
  c.ReadUntil("> \n> ");
  // A line pipelined with the command does not interrupt it; only one sent afterwards does.
  c.Send("wait\n");
  shared.AwaitWaiting();
  c.Send("after\n");
  EXPECT_EQ(c.ReadUntil("\n> "), "interrupted\n> ");
  EXPECT_EQ(c.ReadUntil("\n> "), "got:after\n> ");
}

TEST_F(ServerTest, ShutdownEndsConnectionsBusyInALongCommand) {
  zrcptest::Client c(port);
  c.ReadUntil("> \n> ");
  c.Send("wait\n");
  shared.AwaitWaiting();
  server.reset();  // must not hang
  EXPECT_EQ(shared.ended, 1);
}

TEST(HttpLines, RequestLinesFirstAndHeaderLinesAnywhere) {
  struct Case {
    const char* line;
    bool first, later;  // refused as the first line, as a later one
  } cases[] = {
      {"POST / HTTP/1.1\r", true, false},
      {"GET /index.html HTTP/1.0", true, false},
      {"get / HTTP/1.1", true, false},
      {"OPTIONS http://127.0.0.1:10000/ HTTP/1.1", true, false},
      {"CONNECT HTTP://x", true, false},
      {"HEAD /", true, false},
      {"PUT /x", true, false},
      {"DELETE /x", true, false},
      {"PATCH /x", true, false},
      {"TRACE /", true, false},
      {"Host: localhost:10000\r", true, true},
      {"host:x", true, true},
      {"  Origin: http://evil.example", true, true},
      {"ORIGIN: null", true, true},
      // The debugger's own lines, and near misses.
      {"get-registers", false, false},
      {"load-binary /tmp/x.bin 256", false, false},
      {"smartload /tmp/x.com", false, false},
      {"GETX /", false, false},
      {"GET", false, false},
      {"POST/", false, false},
      {"Hostname: x", false, false},
      {"set-breakpoint 1 Host:", false, false},
      {"", false, false},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(remote::IsHttpLine(k.line, true), k.first) << k.line;
    EXPECT_EQ(remote::IsHttpLine(k.line, false), k.later) << k.line;
  }
}

TEST(ServerListen, FailureIsReportedWithItsText) {
  Shared shared;
  Server first([&] { return std::make_unique<FakeSession>(shared); });
  ASSERT_FALSE(first.Listen("127.0.0.1", 0));
  Server second([&] { return std::make_unique<FakeSession>(shared); });
  auto err = second.Listen("127.0.0.1", first.Port());
  ASSERT_TRUE(err);
  EXPECT_NE(err.message().find("listen tcp4 127.0.0.1:"), std::string::npos) << err.message();
  Server third([&] { return std::make_unique<FakeSession>(shared); });
  EXPECT_TRUE(third.Listen("no-such-host.invalid", 0));
}

}  // namespace
