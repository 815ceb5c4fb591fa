#pragma once
// Slots that stay where they are while more are added: an array that only grows, kept in blocks
// each twice as large as the one before, for work handed to other threads while the list of it
// still grows (the start lists a folder's goods files while helpers already read the first ones).
// Only one thread adds slots; a slot made before another thread learned of it (through an atomic
// release and acquire, a lock, a thread's start) may be used there while later slots are added.
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

template <typename T>
class CStableSlots {
 public:
  CStableSlots() = default;
  ~CStableSlots() { clear(); }
  CStableSlots(const CStableSlots&) = delete;
  CStableSlots& operator=(const CStableSlots&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Slots up to `count`; the new ones made as T() makes them. Only slots asked for are made (and
  // later unmade): a block's room beyond them is not touched, which for a folder's goods files
  // is up to half of the last block's memory.
  void GrowTo(size_t count) {
    while (room_ < count) {
      const size_t block = BlockOf(room_);
      blocks_[block] = std::allocator<T>().allocate(BlockSize(block));
      room_ += BlockSize(block);
    }
    for (; size_ < count; ++size_) ::new (static_cast<void*>(&(*this)[size_])) T();
  }
  void push_back(T value) {
    GrowTo(size_ + 1);
    (*this)[size_ - 1] = std::move(value);
  }
  // No slots, and no room kept for any.
  void clear() {
    for (size_t i = 0; i < size_; ++i) (*this)[i].~T();
    for (size_t block = 0; block < blocks_.size() && blocks_[block]; ++block) {
      std::allocator<T>().deallocate(blocks_[block], BlockSize(block));
      blocks_[block] = nullptr;
    }
    size_ = 0;
    room_ = 0;
  }

  T& operator[](size_t i) { return blocks_[BlockOf(i)][i - BlockStart(BlockOf(i))]; }
  const T& operator[](size_t i) const { return blocks_[BlockOf(i)][i - BlockStart(BlockOf(i))]; }

 private:
  static constexpr size_t kFirstBits = 6;
  static constexpr size_t kFirstBlock = size_t(1) << kFirstBits;
  // Block k holds kFirstBlock << k slots and begins at slot kFirstBlock * (2^k - 1).
  static size_t BlockOf(size_t i) { return size_t(63 - __builtin_clzll((i >> kFirstBits) + 1)); }
  static size_t BlockStart(size_t block) { return ((size_t(1) << block) - 1) << kFirstBits; }
  static size_t BlockSize(size_t block) { return kFirstBlock << block; }

  std::array<T*, 64 - kFirstBits> blocks_{};
  size_t size_ = 0;
  size_t room_ = 0;
};
