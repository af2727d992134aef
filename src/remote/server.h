#pragma once
// The TCP side of the remote debugger: the listener, one thread per connection, the buffered line reader
// and the writer, and the hand-over of notices from other threads to the newest connection.
//
// Each connection runs its own event loop on its own thread. Every byte sent to a client is written by
// that thread, so a reply and a notice are never interleaved; other threads (the emulator with its
// breakpoint notices) only queue text to the loop and never wait on the network. A notice queued while a
// command is being answered is written after that reply.
//
// A web page must not drive the debugger: a browser can send a request to a loopback port, and the lines
// of its body would run as commands. A connection that speaks HTTP (IsHttpLine) is closed as soon as
// such a line has arrived, before any line received with it or after it runs.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/error.h"

namespace remote {

inline constexpr size_t kReadBufferSize = 4096;
// A longer command line ends its connection: a client cannot make the server hold unbounded text.
inline constexpr size_t kMaxLineLength = 1 << 20;

// An HTTP request line as the first line of a connection (a method word such as GET or POST, then " /"
// or " http"), or a "Host:" or "Origin:" header line anywhere; letter case does not matter. No command
// begins so.
bool IsHttpLine(std::string_view line, bool firstLine);

struct Reply {
  std::string text;  // written as it stands (the command side adds the prompt); empty: nothing is written
  bool keep = true;  // false ends the connection after the text is written
};

// The command side of one connection.
class Session {
 public:
  virtual ~Session() = default;
  // What the client receives first, in one write.
  virtual std::string Banner() = 0;
  // One line without its line feed. `interrupted` tells a long-running command that the client has sent
  // more (or gone away); a command that can stop early polls it.
  virtual Reply HandleLine(std::string_view line, const std::function<bool()>& interrupted) = 0;
  // The connection has ended, whatever ended it.
  virtual void End() = 0;
};

class Server {
 public:
  using SessionFactory = std::function<std::unique_ptr<Session>()>;

  explicit Server(SessionFactory factory);
  // Stops accepting, closes every connection and joins all threads. The sessions' End runs for each.
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens, TCP over IPv4 only. An empty host listens on every interface.
  common::Error Listen(const std::string& host, uint16_t port);
  // The port actually bound (useful after listening on port 0).
  uint16_t Port() const;
  // Starts the accepting thread; returns at once.
  void Start();

  // Queues text for the newest connection, if one is active; returns at once. `make` is called (under a
  // small lock of this server) only when there is a connection to write to.
  void NotifyActive(const std::function<std::string()>& make);
  bool HasActive();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace remote
