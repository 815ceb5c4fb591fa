#pragma once
// CSharedText: an unchangeable wide text held by reference, for records of which a store keeps
// many (the goods records). It is one pointer wide, nothing for an empty text; copies share the
// text; and a short text is kept once however many holders have it (a pool of the short texts in
// use), so the dates, places, states and codes that a store's goods have in common cost one
// copy. A text is never changed in place: assigning makes or finds another one.
//
// It reads like the standard wide string (empty, size, find, substr, comparisons, +...) and turns
// into a tstring_view wherever one is wanted (valid while the holder keeps that text) or into a
// tstring (a copy: a `const tstring&` bound to it does not follow a later assignment). Like the
// standard string, one object is not to be assigned on one thread while another reads it; copies
// may live anywhere.
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "shared/tstring.h"

class CSharedText {
 public:
  using value_type = char16_t;
  using size_type = size_t;
  using const_iterator = const char16_t*;
  using iterator = const_iterator;
  static constexpr size_t npos = tstring_view::npos;

  // Texts up to this many code units are kept once (the pool); longer ones are each holder's
  // own, shared only by copies.
  static constexpr size_t kPooledLongest = 24;

  CSharedText() noexcept = default;
  CSharedText(tstring_view text);
  CSharedText(const tstring& text) : CSharedText(tstring_view(text)) {}
  CSharedText(const char16_t* text) : CSharedText(text ? tstring_view(text) : tstring_view()) {}
  CSharedText(const CSharedText& other) noexcept;
  CSharedText(CSharedText&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  ~CSharedText();
  // The text as its holder's own, short or not, not looked for among the pooled ones: for a text
  // that no other holder has (a record's own id), where the search would only miss and the pool
  // would only grow.
  static CSharedText Own(tstring_view text);

  CSharedText& operator=(const CSharedText& other) noexcept;
  CSharedText& operator=(CSharedText&& other) noexcept;
  CSharedText& operator=(tstring_view text) { return *this = CSharedText(text); }
  CSharedText& operator=(const tstring& text) { return *this = CSharedText(text); }
  CSharedText& operator=(const char16_t* text) { return *this = CSharedText(text); }
  // The text with `text` appended (a new text).
  CSharedText& operator+=(tstring_view text);

  operator tstring_view() const noexcept { return view(); }
  operator tstring() const { return str(); }
  tstring_view view() const noexcept { return tstring_view(data(), size()); }
  tstring str() const { return tstring(view()); }

  bool empty() const noexcept { return size() == 0; }
  size_t size() const noexcept;
  size_t length() const noexcept { return size(); }
  // Closed by a zero character.
  const char16_t* data() const noexcept;
  const char16_t* c_str() const noexcept { return data(); }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size(); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  char16_t operator[](size_t i) const noexcept { return data()[i]; }
  char16_t front() const noexcept { return data()[0]; }
  char16_t back() const noexcept { return data()[size() - 1]; }

  size_t find(tstring_view text, size_t from = 0) const noexcept { return view().find(text, from); }
  size_t find(char16_t c, size_t from = 0) const noexcept { return view().find(c, from); }
  size_t rfind(tstring_view text, size_t from = npos) const noexcept { return view().rfind(text, from); }
  size_t rfind(char16_t c, size_t from = npos) const noexcept { return view().rfind(c, from); }
  size_t find_first_of(tstring_view chars, size_t from = 0) const noexcept { return view().find_first_of(chars, from); }
  size_t find_first_not_of(tstring_view chars, size_t from = 0) const noexcept {
    return view().find_first_not_of(chars, from);
  }
  bool starts_with(tstring_view text) const noexcept { return view().starts_with(text); }
  bool starts_with(char16_t c) const noexcept { return view().starts_with(c); }
  bool ends_with(tstring_view text) const noexcept { return view().ends_with(text); }
  bool ends_with(char16_t c) const noexcept { return view().ends_with(c); }
  int compare(tstring_view text) const noexcept { return view().compare(text); }
  // A copy of a part, as the standard string gives it.
  tstring substr(size_t from = 0, size_t count = npos) const { return tstring(view().substr(from, count)); }

  void clear() noexcept;
  void swap(CSharedText& other) noexcept { std::swap(block_, other.block_); }

  friend bool operator==(const CSharedText& a, const CSharedText& b) noexcept {
    return a.block_ == b.block_ || a.view() == b.view();
  }
  friend bool operator==(const CSharedText& a, tstring_view b) noexcept { return a.view() == b; }
  friend bool operator==(const CSharedText& a, const tstring& b) noexcept { return a.view() == tstring_view(b); }
  friend bool operator==(const CSharedText& a, const char16_t* b) noexcept { return a.view() == tstring_view(b); }
  friend std::strong_ordering operator<=>(const CSharedText& a, const CSharedText& b) noexcept {
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const CSharedText& a, tstring_view b) noexcept { return a.view() <=> b; }

  friend tstring operator+(const CSharedText& a, const CSharedText& b) { return Join(a.view(), b.view()); }
  friend tstring operator+(const CSharedText& a, tstring_view b) { return Join(a.view(), b); }
  friend tstring operator+(const CSharedText& a, const char16_t* b) { return Join(a.view(), b); }
  friend tstring operator+(const CSharedText& a, char16_t b) { return Join(a.view(), tstring_view(&b, 1)); }
  friend tstring operator+(tstring_view a, const CSharedText& b) { return Join(a, b.view()); }
  friend tstring operator+(const tstring& a, const CSharedText& b) { return Join(a, b.view()); }
  friend tstring operator+(const char16_t* a, const CSharedText& b) { return Join(a, b.view()); }

  // The texts the pool holds now (for tests and measurements).
  static size_t PooledCount();

  // From now on, the short texts made on this thread are first looked for among the ones it made
  // last, which it keeps with a few holders counted ahead: a thread that makes the same texts
  // over and over (a reader of goods files) then neither takes the pool's lock nor writes to a
  // text's count for each one, and readers side by side do not wait on each other for them. The
  // texts are kept until LetGoOfFoundTexts on this thread, or the thread's end.
  static void KeepFoundTexts();
  static void LetGoOfFoundTexts();

  // The text's allocation (opaque).
  struct Block;

 private:
  static void Release(Block* block, uint32_t holders = 1) noexcept;
  friend class CFoundTexts;
  static tstring Join(tstring_view a, tstring_view b) {
    tstring joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    return joined;
  }

  Block* block_ = nullptr;
};

template <>
struct std::hash<CSharedText> {
  size_t operator()(const CSharedText& text) const noexcept { return std::hash<tstring_view>{}(text.view()); }
};
