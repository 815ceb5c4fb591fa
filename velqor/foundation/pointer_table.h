#pragma once
// A hash table keyed by addresses, for the indexes a goods list keeps over every row (which
// records it shows, which were reported while a fill reads them, the row of each record). A list of
// 100,000 goods makes these anew at every refill on the window thread: one flat array probed
// linearly is made with one allocation and filled in one pass, and dropped with one free, where a
// table of nodes or blocks allocates as it grows. Null is never a key.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <typename Value>
class CPointerTable {
 public:
  CPointerTable() = default;
  CPointerTable(const CPointerTable&) = default;
  CPointerTable& operator=(const CPointerTable&) = default;
  CPointerTable(CPointerTable&& other) noexcept
      : slots_(std::move(other.slots_)), size_(std::exchange(other.size_, 0)) {
    other.slots_.clear();
  }
  CPointerTable& operator=(CPointerTable&& other) noexcept {
    slots_ = std::move(other.slots_);
    size_ = std::exchange(other.size_, 0);
    other.slots_.clear();
    return *this;
  }

  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  // Room for `count` entries without growing.
  void Reserve(size_t count) {
    if (Fits(count, slots_.size())) return;
    Rehash(CapacityFor(count));
  }
  void Clear() {
    std::vector<Slot>().swap(slots_);
    size_ = 0;
  }

  Value* Find(const void* key) {
    const size_t at = Locate(key);
    return at == kNone ? nullptr : &slots_[at].value;
  }
  const Value* Find(const void* key) const {
    const size_t at = Locate(key);
    return at == kNone ? nullptr : &slots_[at].value;
  }
  bool Contains(const void* key) const { return Locate(key) != kNone; }

  // The key's value, made with `value` when the key had none; whether it was made.
  std::pair<Value*, bool> Insert(const void* key, Value value = {}) {
    assert(key != nullptr);
    if (!Fits(size_ + 1, slots_.size())) Rehash(CapacityFor(2 * size_ + 1));
    for (size_t at = Home(key);; at = Next(at)) {
      Slot& slot = slots_[at];
      if (slot.key == key) return {&slot.value, false};
      if (slot.key == nullptr) {
        slot.key = key;
        slot.value = std::move(value);
        ++size_;
        return {&slot.value, true};
      }
    }
  }
  // The key's value, made empty when the key had none.
  Value& operator[](const void* key) { return *Insert(key).first; }

  // Whether the key was there.
  bool Erase(const void* key) {
    size_t hole = Locate(key);
    if (hole == kNone) return false;
    // The entries after it that probed past the hole move back into it, so that every entry stays
    // reachable from its home slot without marks for erased entries.
    for (size_t next = Next(hole); slots_[next].key != nullptr; next = Next(next)) {
      const size_t home = Home(slots_[next].key);
      // The entry stays when its home lies cyclically in (hole, next].
      const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
      if (stays) continue;
      slots_[hole] = std::move(slots_[next]);
      hole = next;
    }
    slots_[hole] = Slot{};
    --size_;
    return true;
  }

 private:
  struct Slot {
    const void* key = nullptr;
    [[no_unique_address]] Value value{};
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);
  static constexpr size_t kLeastCapacity = 16;

  // At most three quarters full. The capacity is any number of slots, not a power of two, so a
  // table reserved for a list takes no more memory than that needs.
  static bool Fits(size_t count, size_t capacity) { return count * 4 <= capacity * 3; }
  static size_t CapacityFor(size_t count) { return std::max(kLeastCapacity, count * 4 / 3 + 1); }
  // Addresses differ mostly in their middle bits: a multiplication spreads them over the high
  // bits, and the high half of their product with the capacity picks the slot.
  size_t Home(const void* key) const {
    const uint64_t mixed = uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return size_t((static_cast<unsigned __int128>(mixed) * slots_.size()) >> 64);
  }
  size_t Next(size_t at) const { return at + 1 == slots_.size() ? 0 : at + 1; }
  size_t Locate(const void* key) const {
    if (size_ == 0 || key == nullptr) return kNone;
    for (size_t at = Home(key);; at = Next(at)) {
      if (slots_[at].key == key) return at;
      if (slots_[at].key == nullptr) return kNone;
    }
  }
  void Rehash(size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    for (Slot& slot : old) {
      if (slot.key == nullptr) continue;
      size_t at = Home(slot.key);
      while (slots_[at].key != nullptr) at = Next(at);
      slots_[at] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

// A set of addresses.
struct PointerSetMember {};
using CPointerSet = CPointerTable<PointerSetMember>;
