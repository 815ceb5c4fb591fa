#pragma once
// The simulator's one secure host kind (the login check-code picture) needs an HTTPS listener of
// its own beside the plain server. It serves GET handlers on 127.0.0.1 with a certificate made
// for 127.0.0.1 and "*.taobao.localhost"; clients trust it through the test CA file.
#include <httplib.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace marketsim {

class SecureServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  // Reads the server certificate (PEM, may hold the chain) and its private key.
  SecureServer(const std::string& certificateFile, const std::string& privateKeyFile);
  ~SecureServer();
  SecureServer(const SecureServer&) = delete;
  SecureServer& operator=(const SecureServer&) = delete;

  // Handlers are registered before Start; pattern is a regular expression over the whole path.
  void Get(const std::string& pattern, Handler handler);

  // Listens on 127.0.0.1, on the given port or, with 0, on a free one. False when the
  // certificate or key could not be loaded or the port is taken.
  bool Start(int port = 0);
  void Stop();
  int port() const { return port_; }
  // "https://127.0.0.1:N"
  std::string BaseUrl() const;

 private:
  httplib::SSLServer https_;
  std::thread thread_;
  std::atomic<bool> listenEnded_{false};
  int port_ = 0;
};

}  // namespace marketsim
