#pragma once
// A bare TCP listener on 127.0.0.1 that keeps the exact bytes each client sends and answers
// every connection with one canned response, for tests that check a request byte for byte.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace marketsim {

class RawCaptureServer {
 public:
  // response: the bytes written back once a request was read; empty closes the connection
  // without an answer.
  explicit RawCaptureServer(std::string response);
  ~RawCaptureServer();
  RawCaptureServer(const RawCaptureServer&) = delete;
  RawCaptureServer& operator=(const RawCaptureServer&) = delete;

  bool Start();
  void Stop();
  int port() const { return port_; }
  // "127.0.0.1:N"
  std::string HostAndPort() const;

  // The bytes received on each connection, in the order of the connections.
  std::vector<std::string> Captured() const;
  size_t ConnectionCount() const;
  bool WaitForConnections(size_t count, int timeoutMs) const;

 private:
  void AcceptLoop();
  std::string ReadRequest(int fd) const;

  const std::string response_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> captured_;
};

}  // namespace marketsim
