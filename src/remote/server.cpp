#include "remote/server.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <atomic>
#include <utility>

#include "common/text.h"
#include "logger/logger.h"
#include "remote/numbers.h"

namespace remote {

namespace {
using asio::ip::tcp;

// Whether `text` begins with `prefix`, letters compared without case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && common::SameLetters(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool IsHttpLine(std::string_view line, bool firstLine) {
  line = Trim(line);
  if (startsWithNoCase(line, "HOST:") || startsWithNoCase(line, "ORIGIN:")) return true;
  if (!firstLine) return false;
  static constexpr std::string_view kMethods[] = {"GET",     "POST",   "PUT",   "HEAD", "OPTIONS",
                                                  "CONNECT", "DELETE", "PATCH", "TRACE"};
  for (std::string_view method : kMethods) {
    if (!startsWithNoCase(line, method)) continue;
    const std::string_view rest = line.substr(method.size());
    if (rest.starts_with(" /") || startsWithNoCase(rest, " HTTP")) return true;
  }
  return false;
}

struct Connection {
  Connection(Server* owner, tcp::socket&& s, std::unique_ptr<Session> sess)
      : server(owner), socket(io, tcp::v4(), s.release()), fd(socket.native_handle()), session(std::move(sess)) {}

  Server* server;
  asio::io_context io;
  tcp::socket socket;
  const int fd;         // for waking the thread from elsewhere while it is not closed
  bool closed = false;  // guarded by the server's lock
  std::unique_ptr<Session> session;
  std::thread thread;
  std::atomic<bool> done{false};
  bool stopping = false;  // no more reads, no more notices (connection thread only)

  std::array<char, kReadBufferSize> chunk{};
  std::string buf;  // received bytes not yet taken as lines, from `head` on
  size_t head = 0;
  size_t mark = 0;        // bytes received before the current command started
  size_t scanned = 0;     // the complete lines before this offset have been looked at for HTTP
  bool firstLine = true;  // no line has been looked at yet

  // Writes the text whole; a failure is logged and the command's effect stands.
  bool writeAll(std::string_view text) {
    asio::error_code ec;
    asio::write(socket, asio::buffer(text.data(), text.size()), ec);
    if (ec) {
      LOG_E("TCP error: {}", ec.message());
      return false;
    }
    return true;
  }

  void startRead() {
    socket.async_read_some(asio::buffer(chunk), [this](const asio::error_code& ec, size_t n) { onRead(ec, n); });
  }

  void onRead(const asio::error_code& ec, size_t n) {
    if (ec) {
      // At the end of the stream a last line without its line feed is not carried out.
      if (ec != asio::error::eof && ec != asio::error::operation_aborted) LOG_E("TCP error: {}", ec.message());
      stopping = true;
      return;
    }
    buf.append(chunk.data(), n);
    if (!processLines()) {
      stopping = true;
      return;
    }
    startRead();
  }

  // Looks at every complete line not looked at yet; true (and the log line) when one speaks HTTP.
  bool speaksHttp() {
    size_t from = std::max(scanned, head);
    for (size_t lf; (lf = buf.find('\n', from)) != std::string::npos; from = lf + 1) {
      const bool first = std::exchange(firstLine, false);
      if (IsHttpLine(std::string_view(buf).substr(from, lf - from), first)) {
        asio::error_code ec;
        const auto peer = socket.remote_endpoint(ec);
        LOG_W("Refused an HTTP request from {}", ec ? std::string("an unknown address") : peer.address().to_string());
        return true;
      }
    }
    scanned = from;
    return false;
  }

  // Carries out every complete line received so far. Blank lines that arrived together are answered once.
  // A connection that speaks HTTP ends before any of the lines that came with it runs.
  bool processLines() {
    bool prevBlank = false;
    std::function<bool()> interrupted = [this] { return pollInput(); };
    while (true) {
      if (speaksHttp()) return false;
      size_t lf = buf.find('\n', head);
      if (lf == std::string::npos) break;
      if (lf - head > kMaxLineLength) {
        LOG_E("Command line longer than {} bytes, closing connection", kMaxLineLength);
        return false;
      }
      std::string line = buf.substr(head, lf - head);
      head = lf + 1;
      const bool blank = IsBlank(line);
      if (blank && prevBlank) continue;
      prevBlank = blank;
      // What a client sent before it went away is not carried out: nobody would read the replies.
      if (clientGone()) return false;
      mark = buf.size();
      Reply r = session->HandleLine(line, interrupted);
      if (!r.text.empty()) writeAll(r.text);
      if (!r.keep) return false;
    }
    buf.erase(0, head);
    scanned -= std::min(scanned, head);
    head = 0;
    if (buf.size() > kMaxLineLength) {
      LOG_E("Command line longer than {} bytes, closing connection", kMaxLineLength);
      return false;
    }
    return true;
  }

  // True once the connection is reset or shut both ways: the client has gone. A client that has only
  // closed its sending side still reads, and is answered. A client that closed altogether is found out
  // by the first reply written to it, which its end answers with a reset. Looks without waiting.
  bool clientGone() {
    pollfd p{fd, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }

  // True when a new line has arrived since the current command started, or the client has gone away.
  // Reads only what is already there, so it never blocks.
  bool pollInput() {
    pollfd p{socket.native_handle(), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return true;
    asio::error_code ec;
    size_t avail = socket.available(ec);
    if (ec || avail == 0) return true;  // end of stream
    std::array<char, kReadBufferSize> tmp;
    size_t n = socket.read_some(asio::buffer(tmp.data(), std::min(avail, tmp.size())), ec);
    if (ec) return true;
    buf.append(tmp.data(), n);
    return buf.find('\n', std::max(mark, head)) != std::string::npos;
  }

  void writeNotice(const std::string& text) {
    if (!stopping) writeAll(text);
  }
};

struct Server::Impl {
  explicit Impl(Server* s, SessionFactory f) : self(s), factory(std::move(f)) {}

  Server* self;
  SessionFactory factory;
  asio::io_context acceptIo;
  // Keeps the accepting thread serving reaps after accepting has failed, until the server goes.
  asio::executor_work_guard<asio::io_context::executor_type> acceptWork{acceptIo.get_executor()};
  tcp::acceptor acceptor{acceptIo};
  std::thread acceptThread;

  std::mutex mu;  // guards active, conns, shuttingDown and the closing of connection sockets
  Connection* active = nullptr;
  std::list<std::unique_ptr<Connection>> conns;
  bool shuttingDown = false;

  void startAccept() {
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket s) { onAccept(ec, std::move(s)); });
  }

  void onAccept(const asio::error_code& ec, tcp::socket s) {
    if (ec) {
      if (ec == asio::error::operation_aborted) return;
      LOG_E("Accept connection: {}", ec.message());
      asio::error_code cec;
      acceptor.close(cec);
      if (cec) LOG_W("Error closing listener connection {}", cec.message());
      return;
    }
    reap();
    {
      std::lock_guard lock(mu);
      if (shuttingDown) return;
      auto conn = std::make_unique<Connection>(self, std::move(s), factory());
      Connection* c = conn.get();
      try {
        c->thread = std::thread([this, c] { serve(*c); });
        conns.push_back(std::move(conn));
      } catch (const std::system_error& e) {
        LOG_E("Accept connection: {}", e.what());
      }
    }
    startAccept();
  }

  // Joins the threads of connections that have ended and frees what they held.
  void reap() {
    std::list<std::unique_ptr<Connection>> finished;
    {
      std::lock_guard lock(mu);
      for (auto it = conns.begin(); it != conns.end();) {
        if ((*it)->done) {
          finished.push_back(std::move(*it));
          it = conns.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& c : finished) c->thread.join();
  }

  // The connection's last act: the accepting thread joins it and frees its socket and event loop at
  // once, rather than at the next accept.
  void finish(Connection& c) {
    c.done = true;
    asio::post(acceptIo, [this] { reap(); });
  }

  void serve(Connection& c) {
    // The connection becomes the newest before its client can see the banner, so a client that
    // connects after reading an earlier one's banner is always the newer of the two. Notices queued
    // meanwhile wait in the loop, which runs only after the banner is written.
    Connection* before = nullptr;
    {
      std::lock_guard lock(mu);
      before = active;
      if (!shuttingDown) active = &c;
    }
    if (!c.writeAll(c.session->Banner())) {
      {
        std::lock_guard lock(mu);
        // A client gone before its banner never took the notices: the one before keeps them, unless
        // it has ended meanwhile (its end leaves none active).
        if (active == &c) active = before;
        asio::error_code ec;
        c.socket.close(ec);
        c.closed = true;
      }
      finish(c);
      return;
    }
    c.startRead();
    c.io.run();
    c.session->End();
    {
      std::lock_guard lock(mu);
      // Any connection's end leaves notices with nowhere to go until the next client starts.
      active = nullptr;
      asio::error_code ec;
      c.socket.close(ec);
      c.closed = true;
      if (ec) LOG_W("Can not close socket: {}", ec.message());
    }
    finish(c);
  }
};

Server::Server(SessionFactory factory) : impl(std::make_unique<Impl>(this, std::move(factory))) {}

Server::~Server() {
  asio::post(impl->acceptIo, [this] {
    asio::error_code ec;
    impl->acceptor.close(ec);
    impl->acceptWork.reset();
  });
  if (impl->acceptThread.joinable()) impl->acceptThread.join();
  std::list<std::unique_ptr<Connection>> conns;
  {
    std::lock_guard lock(impl->mu);
    impl->shuttingDown = true;
    impl->active = nullptr;
    for (auto& c : impl->conns) {
      // Wakes a thread blocked in a read, a write or a long command; its own loop then ends.
      if (!c->closed) ::shutdown(c->fd, SHUT_RDWR);
    }
    conns.swap(impl->conns);
  }
  for (auto& c : conns) c->thread.join();
}

common::Error Server::Listen(const std::string& host, uint16_t port) {
  auto& a = impl->acceptor;
  auto fail = [&](const asio::error_code& ec) {
    asio::error_code ignored;
    a.close(ignored);
    return common::Error(fmt::format("listen tcp4 {}:{}: {}", host, port, ec.message()));
  };
  asio::error_code ec;
  tcp::endpoint ep(tcp::v4(), port);
  if (!host.empty()) {
    tcp::resolver resolver(impl->acceptIo);
    auto results = resolver.resolve(tcp::v4(), host, std::to_string(port), ec);
    if (ec) return fail(ec);
    if (results.empty()) return fail(asio::error::host_not_found);
    ep = results.begin()->endpoint();
  }
  a.open(tcp::v4(), ec);
  if (ec) return fail(ec);
  a.set_option(tcp::acceptor::reuse_address(true), ec);
  a.bind(ep, ec);
  if (ec) return fail(ec);
  a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return fail(ec);
  return {};
}

uint16_t Server::Port() const {
  asio::error_code ec;
  auto ep = impl->acceptor.local_endpoint(ec);
  return ec ? 0 : ep.port();
}

void Server::Start() {
  impl->startAccept();
  impl->acceptThread = std::thread([this] { impl->acceptIo.run(); });
}

void Server::NotifyActive(const std::function<std::string()>& make) {
  std::lock_guard lock(impl->mu);
  Connection* c = impl->active;
  if (!c) return;
  asio::post(c->io, [c, text = make()] { c->writeNotice(text); });
}

bool Server::HasActive() {
  std::lock_guard lock(impl->mu);
  return impl->active != nullptr;
}

}  // namespace remote
