#pragma once
// A blocking loopback client for the remote-debugger tests and the load benchmark. Every read has a short
// deadline: a reply that never completes (a changed prompt, a lost notice) fails the running test with the
// bytes that did arrive, and the client's later reads then give up at once, so a broken exchange costs one
// deadline instead of one per remaining read.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace zrcptest {

// Ample for a loopback reply even in a sanitizer build on a busy machine.
inline constexpr std::chrono::milliseconds kReadDeadline{3000};

class Client {
 public:
  explicit Client(uint16_t port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      fd = -1;
    }
    int one = 1;
    if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~Client() { Close(); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool Ok() const { return fd >= 0; }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  // Closes the sending side only: the server sees the end of the stream, and this client still reads.
  void ShutdownSend() { ::shutdown(fd, SHUT_WR); }

  bool Send(std::string_view text) {
    while (!text.empty()) {
      ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // Everything up to and including the first occurrence of `marker`; what came after stays for the next
  // read. When the wait runs out or the server closes first, the test fails and this gives what arrived
  // so far (without the marker).
  std::string ReadUntil(std::string_view marker, std::chrono::milliseconds timeout = kReadDeadline) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      size_t pos = pending.find(marker);
      if (pos != std::string::npos) {
        std::string out = pending.substr(0, pos + marker.size());
        pending.erase(0, pos + marker.size());
        return out;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // Once stalled, take only what is already there.
      const bool more = timedOut ? fill(0) : left.count() > 0 && fill(static_cast<int>(left.count()));
      if (!more) {
        ADD_FAILURE() << (timedOut ? "an earlier read of this client failed; " : "") << "no reply ending in \""
                      << Escaped(marker) << "\" within " << timeout.count() << " ms; what arrived: \""
                      << Escaped(pending) << "\"";
        timedOut = true;
        return std::exchange(pending, {});
      }
    }
  }

  // The reply to one command: everything up to the prompt that ends it.
  std::string Command(std::string_view line, std::string_view prompt = "\ncommand> ") {
    Send(std::string(line) + "\n");
    return ReadUntil(prompt);
  }

  // True when the server has closed the connection (after the bytes still pending are read).
  bool ClosedByServer(std::chrono::milliseconds timeout = kReadDeadline) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char b[4096];
      ssize_t n = ::recv(fd, b, sizeof b, 0);
      if (n <= 0) return true;
      pending.append(b, static_cast<size_t>(n));
    }
  }

  // Whatever has arrived within the wait, without expecting anything.
  std::string Drain(std::chrono::milliseconds wait) {
    fill(static_cast<int>(wait.count()));
    return std::exchange(pending, {});
  }

  bool TimedOut() const { return timedOut; }

  // Control characters shown as escapes, so that a failure message shows prompts and line ends.
  static std::string Escaped(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
      const auto u = static_cast<unsigned char>(ch);
      if (ch == '\n') {
        out += "\\n";
      } else if (ch == '\r') {
        out += "\\r";
      } else if (ch == '"' || ch == '\\') {
        out += '\\';
        out += ch;
      } else if (u < 0x20 || u >= 0x7F) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out += "\\x";
        out += kHex[u >> 4];
        out += kHex[u & 15];
      } else {
        out += ch;
      }
    }
    return out;
  }

 private:
  bool fill(int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char b[65536];
    ssize_t n = ::recv(fd, b, sizeof b, 0);
    if (n <= 0) return false;
    pending.append(b, static_cast<size_t>(n));
    return true;
  }

  int fd = -1;
  std::string pending;
  bool timedOut = false;
};

}  // namespace zrcptest
