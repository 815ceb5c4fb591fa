#pragma once
// Owners of libcurl's handles, so every path out of a transfer frees them.
#include <curl/curl.h>

#include <mutex>
#include <string>
#include <string_view>

namespace curl_handles {

// libcurl's global set-up, once per process. Never cleaned up: another user of libcurl in this
// process may still need it.
inline void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Header names and values are ASCII-case-insensitive.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// A header line without its surrounding blanks and line end.
inline std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

struct EasyHandle {
  CURL* handle = curl_easy_init();
  EasyHandle() = default;
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;
  ~EasyHandle() {
    if (handle != nullptr) curl_easy_cleanup(handle);
  }
};

// A private multi handle that drives one easy handle; `added` is removed before cleanup.
struct MultiHandle {
  CURLM* handle = curl_multi_init();
  CURL* added = nullptr;
  MultiHandle() = default;
  MultiHandle(const MultiHandle&) = delete;
  MultiHandle& operator=(const MultiHandle&) = delete;
  ~MultiHandle() {
    if (added != nullptr) curl_multi_remove_handle(handle, added);
    if (handle != nullptr) curl_multi_cleanup(handle);
  }
};

struct HeaderList {
  curl_slist* list = nullptr;
  HeaderList() = default;
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  ~HeaderList() { curl_slist_free_all(list); }
  bool Append(const char* line) {
    curl_slist* next = curl_slist_append(list, line);
    if (next == nullptr) return false;
    list = next;
    return true;
  }
  bool Append(const std::string& line) { return Append(line.c_str()); }
};

}  // namespace curl_handles
