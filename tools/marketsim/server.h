#pragma once
// The marketplace simulator's HTTP server on 127.0.0.1. It records every request and answers
// from per-path scripts first, then from the handlers registered for the simulated services.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/marketsim/canned_answer.h"

namespace marketsim {

struct RecordedRequest {
  std::string method;
  std::string target;   // path and query as sent
  std::string path;     // without the query
  std::string version;  // "HTTP/1.0", ...
  HeaderList headers;   // names with their case, grouped by name (the order the parser keeps)
  std::string body;

  // The first value of a header (name compared without case); empty when there is none.
  std::string Header(std::string_view name) const;
  size_t HeaderCount(std::string_view name) const;
};

class Server {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  Server();
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens on 127.0.0.1, on the given port or, with 0, on a free one.
  bool Start(int port = 0);
  // Ends every connection, including answers that are delayed or stalled, and joins the threads.
  void Stop();
  int port() const { return port_; }
  // "http://127.0.0.1:N"
  std::string BaseUrl() const;
  // "127.0.0.1:N"
  std::string HostAndPort() const;

  // Queues a canned answer for the next request to this path (without query); each request
  // takes one, in order. Scripts come before the registered handlers.
  void Script(const std::string& path, CannedAnswer answer);
  // method "*" matches every method; pattern is a regular expression over the whole path.
  void RegisterHandler(const std::string& method, const std::string& pattern, Handler handler);

  std::vector<RecordedRequest> Requests() const;
  bool WaitForRequests(size_t count, int timeoutMs) const;
  void ClearRequests();

  // Waits ms (kForever: without end) or until the server stops; false when it stopped.
  // For handlers that take their time.
  bool Pause(int ms) const;

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
  };

  void Dispatch(const httplib::Request& req, httplib::Response& res);
  void Serve(const CannedAnswer& answer, httplib::Response& res);

  httplib::Server http_;
  std::thread thread_;
  std::atomic<bool> listenEnded_{false};
  int port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::vector<RecordedRequest> requests_;
  std::map<std::string, std::deque<CannedAnswer>> scripts_;
  std::vector<Route> routes_;
};

}  // namespace marketsim
