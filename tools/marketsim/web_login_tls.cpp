#include "tools/marketsim/web_login_tls.h"

#include <chrono>

namespace marketsim {

SecureServer::SecureServer(const std::string& certificateFile, const std::string& privateKeyFile)
    : https_(certificateFile.c_str(), privateKeyFile.c_str()) {
  // An idle kept-alive connection must not hold up a stop for long.
  https_.set_keep_alive_timeout(1);
}

SecureServer::~SecureServer() { Stop(); }

void SecureServer::Get(const std::string& pattern, Handler handler) {
  https_.Get(pattern, std::move(handler));
}

bool SecureServer::Start(int port) {
  if (thread_.joinable() || !https_.is_valid()) return false;
  port_ = port == 0 ? https_.bind_to_any_port("127.0.0.1")
                    : (https_.bind_to_port("127.0.0.1", port) ? port : -1);
  if (port_ <= 0) return false;
  thread_ = std::thread([this] {
    https_.listen_after_bind();
    listenEnded_ = true;
  });
  // A stop before the listening loop runs would not reach it.
  while (!https_.is_running() && !listenEnded_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!https_.is_running()) {
    thread_.join();
    return false;
  }
  return true;
}

void SecureServer::Stop() {
  if (thread_.joinable()) {
    https_.stop();
    thread_.join();
  }
}

std::string SecureServer::BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }

}  // namespace marketsim
