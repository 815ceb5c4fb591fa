/*
 * The buffer holds capacity_ characters plus a terminator, of which length_ are in use, and it is
 * kept terminated after every change.
 */
#include "velqor/foundation/my_string.h"

#include <algorithm>
#include <new>

CMyString::CMyString() : buffer_(new char16_t[1]{u'\0'}) { Reserve(kInitialCapacity); }

void CMyString::Append(tstring_view text) {
  if (text.empty()) return;
  // Text that points into this buffer is copied first, because growing would free it, as when
  // view() is appended to itself.
  if (text.data() >= buffer_.get() && text.data() <= buffer_.get() + capacity_) {
    const tstring own(text);  // a piece of this very buffer must survive the growth
    Append(own);
    return;
  }
  // For example, with length 250, capacity 256 and 10 new characters, the capacity becomes 516; if
  // growth fails, the text is dropped.
  if (capacity_ - length_ < text.size() && !Reserve(length_ + kGrowStep + text.size())) return;
  std::copy(text.begin(), text.end(), buffer_.get() + length_);
  length_ += text.size();
  buffer_[length_] = u'\0';
}

bool CMyString::Reserve(size_t capacity) {
  if (capacity == capacity_) return true;
  if (capacity < length_) return false;
  std::unique_ptr<char16_t[]> grown(new (std::nothrow) char16_t[capacity + 1]);
  if (!grown) return false;
  std::copy(buffer_.get(), buffer_.get() + length_ + 1, grown.get());
  buffer_ = std::move(grown);
  capacity_ = capacity;
  return true;
}

void CMyString::Reset() {
  length_ = 0;
  buffer_[0] = u'\0';
}
