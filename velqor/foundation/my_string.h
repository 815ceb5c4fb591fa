#pragma once
// CMyString: a growable wide-text buffer for building long HTML, XML and report texts piece by
// piece. It grows by what a piece needs plus 256 characters, so a text of many pieces is not
// reallocated per piece, and Format and Reset keep the buffer.
#include <cstddef>
#include <memory>

#include "platform/format.h"
#include "shared/tstring.h"

class CMyString {
 public:
  static constexpr size_t kGrowStep = 256;
  static constexpr size_t kInitialCapacity = 256;

  CMyString();
  virtual ~CMyString() = default;
  CMyString(const CMyString&) = delete;
  CMyString& operator=(const CMyString&) = delete;

  void Append(tstring_view text);

  // Replaces the text with the formatted one.
  template <typename... Args>
  void Format(tstring_view pattern, const Args&... args) {
    Reset();
    Append(platform::Format(pattern, args...));
  }
  template <typename... Args>
  void AppendFormat(tstring_view pattern, const Args&... args) {
    Append(platform::Format(pattern, args...));
  }

  // Sets the capacity (characters, the terminator not counted). False, with nothing changed,
  // when it is below the current length or memory is short.
  bool Reserve(size_t capacity);
  // Empties the text and keeps the buffer.
  void Reset();

  const char16_t* c_str() const { return buffer_.get(); }
  tstring_view view() const { return tstring_view(buffer_.get(), length_); }
  size_t length() const { return length_; }
  size_t capacity() const { return capacity_; }

 private:
  std::unique_ptr<char16_t[]> buffer_;
  size_t capacity_ = 0;
  size_t length_ = 0;
};
