#pragma once
// Owners of libcurl's handles, so every path out of a transfer frees them.
#include <curl/curl.h>

#include <string>

namespace curl_handles {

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
