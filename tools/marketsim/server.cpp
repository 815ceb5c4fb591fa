/*
 * Serves the simulator over HTTP on a background thread. Every request, whatever its method or
 * path, goes through Dispatch, which records it under mutex_ and answers with the next answer
 * scripted for its exact path, else with the first matching route, else with 404. The same mutex
 * and condition variable let tests wait for recorded requests and let slow answers pause. Stop
 * sets stopping_, wakes those pauses, stops the library's loop and joins the thread.
 */
#include "tools/marketsim/server.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>

namespace marketsim {

namespace {

// The cast to unsigned char keeps std::tolower defined for bytes above 127, such as UTF-8 in
// header values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

RecordedRequest Record(const httplib::Request& req) {
  RecordedRequest rec;
  rec.method = req.method;
  rec.target = req.target;
  rec.path = req.path;
  rec.version = req.version;
  for (const auto& [name, value] : req.headers) rec.headers.emplace_back(name, value);
  rec.body = req.body;
  return rec;
}

}  // namespace

// A linear scan, so a repeated header yields its first value; "content-type" finds "Content-Type".
std::string RecordedRequest::Header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (EqualsNoCase(n, name)) return v;
  }
  return std::string();
}

size_t RecordedRequest::HeaderCount(std::string_view name) const {
  return static_cast<size_t>(std::count_if(headers.begin(), headers.end(),
                                           [&](const auto& h) { return EqualsNoCase(h.first, name); }));
}

Server::Server() {
  const httplib::Server::Handler dispatch = [this](const httplib::Request& req, httplib::Response& res) {
    Dispatch(req, res);
  };
  http_.Get(".*", dispatch);
  http_.Post(".*", dispatch);
  http_.Put(".*", dispatch);
  http_.Patch(".*", dispatch);
  http_.Delete(".*", dispatch);
  http_.Options(".*", dispatch);
  // An idle kept-alive connection must not hold up a stop for long.
  http_.set_keep_alive_timeout(1);
}

Server::~Server() { Stop(); }

bool Server::Start(int port) {
  if (thread_.joinable()) return false;
  if (port == 0) {
    port_ = http_.bind_to_any_port("127.0.0.1");
  } else {
    // port_ becomes -1 when the given port cannot be bound, and the check below turns that into
    // false.
    port_ = http_.bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ <= 0) return false;
  // listenEnded_ is set when listen_after_bind returns, so the wait below also ends if the loop
  // quits without ever running.
  thread_ = std::thread([this] {
    http_.listen_after_bind();
    listenEnded_ = true;
  });
  // A stop before the listening loop runs would not reach it.
  while (!http_.is_running() && !listenEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The loop ended without running; joining leaves thread_ unjoinable, so Start may be tried
  // again.
  if (!http_.is_running()) {
    thread_.join();
    return false;
  }
  return true;
}

void Server::Stop() {
  {
    // Because the flag is set under the mutex, a Pause that has just checked it cannot miss the
    // notification below.
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) {
    http_.stop();
    thread_.join();
  }
}

std::string Server::BaseUrl() const { return "http://" + HostAndPort(); }

std::string Server::HostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

void Server::Script(const std::string& path, CannedAnswer answer) {
  std::lock_guard<std::mutex> guard(mutex_);
  scripts_[path].push_back(std::move(answer));
}

void Server::RegisterHandler(const std::string& method, const std::string& pattern, Handler handler) {
  std::lock_guard<std::mutex> guard(mutex_);
  routes_.push_back(Route{method, std::regex(pattern), std::move(handler)});
}

std::vector<RecordedRequest> Server::Requests() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return requests_;
}

// The predicate is checked first, so a count that is already reached returns true at once.
bool Server::WaitForRequests(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return requests_.size() >= count; });
}

void Server::ClearRequests() {
  std::lock_guard<std::mutex> guard(mutex_);
  requests_.clear();
}

bool Server::Pause(int ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  if (ms == kForever) {
    changed_.wait(lock, [&] { return stopping_; });
  } else {
    changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_; });
  }
  return !stopping_;
}

void Server::Dispatch(const httplib::Request& req, httplib::Response& res) {
  std::optional<CannedAnswer> scripted;
  Handler handler;
  {
    // The lock covers only the recording and the choice of answer. It is released before serving,
    // so handlers and stalled answers can call Pause, Requests or Script without deadlocking on
    // this non-recursive mutex.
    std::lock_guard<std::mutex> guard(mutex_);
    requests_.push_back(Record(req));
    auto script = scripts_.find(req.path);
    // Once a path's queue is used up, later requests fall through to the routes, so a path can be
    // scripted for its first N requests only.
    if (script != scripts_.end() && !script->second.empty()) {
      scripted = std::move(script->second.front());
      script->second.pop_front();
    } else {
      // A HEAD request is served by the GET handlers, without the body.
      const std::string method = req.method == "HEAD" ? "GET" : req.method;
      for (const Route& route : routes_) {
        // Routes are tried in registration order and the first match wins; regex_match needs the
        // pattern to cover the whole path.
        if ((route.method == "*" || route.method == method) && std::regex_match(req.path, route.pattern)) {
          handler = route.handler;
          break;
        }
      }
    }
  }
  changed_.notify_all();

  if (scripted) {
    Serve(*scripted, res);
  } else if (handler) {
    handler(req, res);
  } else {
    res.status = 404;
    res.set_content("not found", "text/plain");
  }
}

void Server::Serve(const CannedAnswer& answer, httplib::Response& res) {
  if (answer.delayBeforeHeadersMs != 0) {
    if (answer.onStall) answer.onStall();
    // If Stop comes during the delay, this returns before any status or header is set.
    if (!Pause(answer.delayBeforeHeadersMs)) return;
  }
  res.status = answer.status;
  std::string contentType = "text/html";
  // Content-Type is handed to set_content or to the provider separately. A scripted Content-Length
  // is dropped because the length comes from the announced body size.
  for (const auto& [name, value] : answer.headers) {
    if (EqualsNoCase(name, "Content-Type")) {
      contentType = value;
    } else if (!EqualsNoCase(name, "Content-Length")) {
      res.headers.emplace(name, value);
    }
  }
  if (answer.body.empty()) {
    res.set_content("", contentType);
    return;
  }
  // The whole body is announced; what is sent, and when, follows the script. A sized provider
  // also keeps the library from compressing the body on its own.
  auto body = std::make_shared<const std::string>(answer.body);
  // Example: a 10-byte body with closeAfterBytes 6 and stallAfterBytes 4 gives end 6, stalls true
  // and first 4. That sends four bytes, then the stall, then two bytes, then false because 6 is
  // not 10. With stallAfterBytes 8 there is no stall and first equals end.
  const size_t end = std::min(body->size(), answer.closeAfterBytes);
  const bool stalls = answer.stallAfterBytes != kNoLimit && answer.stallAfterBytes <= end;
  const size_t first = stalls ? answer.stallAfterBytes : end;
  const int stallMs = answer.stallMs;
  const std::function<void()> onStall = answer.onStall;
  res.set_content_provider(
      body->size(), contentType,
      [this, body, end, stalls, first, stallMs, onStall](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset != 0) return false;  // everything is sent by the first call
        if (first > 0 && !sink.write(body->data(), first)) return false;
        if (stalls) {
          if (onStall) onStall();
          if (!Pause(stallMs)) return false;
        }
        if (end > first && !sink.write(body->data() + first, end - first)) return false;
        return end == body->size();  // false drops the connection short of the announced length
      });
}

}  // namespace marketsim
