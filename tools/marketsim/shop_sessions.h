#pragma once
// The open-platform session keys the simulator has handed out, each standing for a member's nick
// until it is expired.
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace marketsim {

class SessionStore {
 public:
  // Registers a key of the caller's choosing (the seeded seller's fixed key).
  void Add(std::string key, std::string nick);
  // A new key for the nick, never handed out before.
  std::string Issue(std::string_view nick);
  void Expire(std::string_view key);
  // The nick the key stands for; empty when the key is unknown or expired.
  std::string NickOf(std::string_view key) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> nicks_;
  unsigned long long issued_ = 0;
};

}  // namespace marketsim
