#pragma once
// A whole existing file held in memory for reading. Every file reader of the program (CSV, XML,
// dictionaries, text files) takes its bytes from here, so a file that cannot be read is told
// apart from an empty one by the caller's own rule.
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/tstring.h"

class CFileMap {
 public:
  CFileMap() = default;
  virtual ~CFileMap() = default;
  CFileMap(const CFileMap&) = delete;
  CFileMap& operator=(const CFileMap&) = delete;

  // Reads the whole file. False for an empty name, when a file is already held, and for a
  // missing, unreadable or empty file.
  bool Open(tstring_view file);
  // Drops the held bytes; the object can open another file afterwards.
  void Close();

  bool IsOpen() const { return open_; }
  std::string_view Bytes() const { return bytes_; }
  const unsigned char* View() const { return reinterpret_cast<const unsigned char*>(bytes_.data()); }
  uint64_t Size() const { return bytes_.size(); }

 private:
  std::string bytes_;
  bool open_ = false;
};
