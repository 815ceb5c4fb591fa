/*
 * Maps session keys to member nicks in one map behind one mutex, so each method may run on any
 * thread. Issue builds keys from a fixed prefix, a hex running count and a random 64-bit value.
 * NickOf answers empty once Expire has removed a key.
 */
#include "tools/marketsim/shop_sessions.h"

#include <cstdio>
#include <random>

namespace marketsim {

void SessionStore::Add(std::string key, std::string nick) {
  std::lock_guard<std::mutex> guard(mutex_);
  // A repeated key replaces the nick it stood for.
  nicks_[std::move(key)] = std::move(nick);
}

std::string SessionStore::Issue(std::string_view nick) {
  // A running number keeps keys unique; the random part keeps them from being guessed in order.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::lock_guard<std::mutex> guard(mutex_);
  char key[64];
  std::snprintf(key, sizeof(key), "6100%06llx%016llx", ++issued_, static_cast<unsigned long long>(random()));
  nicks_[key] = std::string(nick);
  return key;
}

void SessionStore::Expire(std::string_view key) {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto found = nicks_.find(key);
  if (found != nicks_.end()) nicks_.erase(found);
}

std::string SessionStore::NickOf(std::string_view key) const {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto found = nicks_.find(key);
  return found == nicks_.end() ? std::string() : found->second;
}

}  // namespace marketsim
