#include "tools/marketsim/raw_capture_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>

namespace marketsim {

namespace {

constexpr int kPollMs = 20;
// A client that sends nothing more for this long after its first bytes has sent its whole
// request (or something that is no HTTP request at all, such as a TLS greeting). Before the
// first bytes there is no such limit: a client slow to start (a loaded machine, a TLS library
// setting itself up) is waited for until it sends or closes.
constexpr int kIdleEndMs = 300;

// The Content-Length of a request head, 0 when it has none.
size_t ContentLength(const std::string& head) {
  std::string lower;
  for (char c : head) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  const size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return static_cast<size_t>(std::strtoull(head.c_str() + at + 17, nullptr, 10));
}

}  // namespace

RawCaptureServer::RawCaptureServer(std::string response) : response_(std::move(response)) {}

RawCaptureServer::~RawCaptureServer() { Stop(); }

bool RawCaptureServer::Start() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::listen(listenFd_, 16) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void RawCaptureServer::Stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    listenFd_ = -1;
  }
}

std::string RawCaptureServer::HostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> RawCaptureServer::Captured() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return captured_;
}

size_t RawCaptureServer::ConnectionCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return captured_.size();
}

bool RawCaptureServer::WaitForConnections(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return captured_.size() >= count; });
}

void RawCaptureServer::AcceptLoop() {
  while (!stopping_) {
    pollfd pfd{listenFd_, POLLIN, 0};
    if (::poll(&pfd, 1, kPollMs) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::string bytes = ReadRequest(fd);
    {
      std::lock_guard<std::mutex> guard(mutex_);
      captured_.push_back(std::move(bytes));
    }
    changed_.notify_all();
    size_t sent = 0;
    while (sent < response_.size() && !stopping_) {
      const ssize_t n = ::send(fd, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }
}

// Reads one request: its head up to the blank line and as many body bytes as it announces;
// also ends when the client closes, goes quiet, or the server stops.
std::string RawCaptureServer::ReadRequest(int fd) const {
  std::string bytes;
  auto lastData = std::chrono::steady_clock::now();
  while (!stopping_) {
    const size_t headEnd = bytes.find("\r\n\r\n");
    if (headEnd != std::string::npos && bytes.size() >= headEnd + 4 + ContentLength(bytes.substr(0, headEnd + 2))) {
      break;
    }
    pollfd pfd{fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, kPollMs);
    if (ready == 0) {
      if (!bytes.empty() && std::chrono::steady_clock::now() - lastData > std::chrono::milliseconds(kIdleEndMs)) break;
      continue;
    }
    if (ready < 0) break;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    lastData = std::chrono::steady_clock::now();
  }
  return bytes;
}

}  // namespace marketsim
