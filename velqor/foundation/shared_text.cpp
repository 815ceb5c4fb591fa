#include "velqor/foundation/shared_text.h"

#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

// One text, followed in the same allocation by its code units and a zero. A pooled block is also
// named by the pool until its last holder lets go.
struct CSharedText::Block {
  std::atomic<uint32_t> holders{1};
  uint32_t size = 0;
  uint32_t hash = 0;  // of the text, for the pool
  bool pooled = false;

  char16_t* text() { return reinterpret_cast<char16_t*>(this + 1); }
  tstring_view view() { return tstring_view(text(), size); }
};

namespace {

using Block = CSharedText::Block;

constexpr char16_t kNoText[1] = {0};

// 32 bits of the standard hash: what a block keeps of it.
size_t HashOf(tstring_view text) { return static_cast<uint32_t>(std::hash<tstring_view>{}(text)); }

Block* NewBlock(tstring_view text, uint32_t hash, bool pooled) {
  void* memory = ::operator new(sizeof(Block) + (text.size() + 1) * sizeof(char16_t));
  Block* block = new (memory) Block();
  block->size = static_cast<uint32_t>(text.size());
  block->hash = hash;
  block->pooled = pooled;
  std::memcpy(block->text(), text.data(), text.size() * sizeof(char16_t));
  block->text()[text.size()] = 0;
  return block;
}

void FreeBlock(Block* block) {
  block->~Block();
  ::operator delete(block);
}

// A holder more for a block that is still held; false for one whose last holder let go (it is
// being freed and must not be handed out again).
bool HoldIfHeld(Block* block) {
  uint32_t holders = block->holders.load(std::memory_order_relaxed);
  while (holders != 0) {
    if (block->holders.compare_exchange_weak(holders, holders + 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

// The short texts in use, in shards so that the threads that load a store rarely meet on a lock.
// Each shard is an open table of (hash, block) slots probed one after the other: a text not in
// the pool (each goods file's own id) is told by the slots' hashes, mostly from one cache line,
// without walking a chain of separately allocated nodes.
class CTextPool {
 public:
  // A holder more of the pool's block of the text (of that hash), made when there is none
  // (`made` then tells so).
  Block* Find(tstring_view text, size_t hash, bool* made = nullptr) {
    const uint32_t hash32 = static_cast<uint32_t>(hash);
    Shard& shard = ShardOf(hash32);
    std::lock_guard<std::mutex> lock(shard.lock);
    Slot* free = nullptr;
    if (!shard.slots.empty()) {
      const size_t mask = shard.slots.size() - 1;
      for (size_t i = HomeOf(hash32, mask);; i = (i + 1) & mask) {
        Slot& slot = shard.slots[i];
        if (!slot.block) {
          free = &slot;
          break;
        }
        if (slot.hash != hash32 || slot.block->view() != text) continue;
        if (HoldIfHeld(slot.block)) return slot.block;
        // Its last holder is freeing it and will find it gone: the new block takes its slot.
        Block* block = NewBlock(text, hash32, true);
        slot.block = block;
        if (made) *made = true;
        return block;
      }
    }
    Block* block = NewBlock(text, hash32, true);
    if (made) *made = true;
    // Kept at most half full, so that a probe ends soon.
    if (!free || (shard.used + 1) * 2 > shard.slots.size()) {
      try {
        Grow(shard);
      } catch (const std::bad_alloc&) {
        if (!free || shard.used + 2 > shard.slots.size()) {
          block->pooled = false;  // held unpooled: an equal text elsewhere is merely another copy
          return block;
        }
      }
      free = &FreeSlotFor(shard, hash32);
    }
    *free = Slot{block, hash32};
    ++shard.used;
    return block;
  }

  // The block's last holder let go: the pool no longer names it (another block of the same text
  // may have taken its place meanwhile, which stays).
  void Forget(Block* block) {
    Shard& shard = ShardOf(block->hash);
    std::lock_guard<std::mutex> lock(shard.lock);
    if (shard.slots.empty()) return;
    const size_t mask = shard.slots.size() - 1;
    size_t i = HomeOf(block->hash, mask);
    for (; shard.slots[i].block != block; i = (i + 1) & mask)
      if (!shard.slots[i].block) return;
    // The slots after it that probed past it move back, so that no probe stops short of them.
    for (size_t j = (i + 1) & mask; shard.slots[j].block; j = (j + 1) & mask) {
      const size_t home = HomeOf(shard.slots[j].hash, mask);
      const bool staysPut = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (staysPut) continue;
      shard.slots[i] = shard.slots[j];
      i = j;
    }
    shard.slots[i] = Slot();
    --shard.used;
  }

  size_t Count() {
    size_t count = 0;
    for (Shard& shard : shards_) {
      std::lock_guard<std::mutex> lock(shard.lock);
      count += shard.used;
    }
    return count;
  }

 private:
  struct Slot {
    Block* block = nullptr;  // none: the slot is free
    uint32_t hash = 0;       // the block's
  };
  struct Shard {
    std::mutex lock;
    std::vector<Slot> slots;  // a power of two of them, or none
    size_t used = 0;
  };
  static constexpr size_t kShards = 64;
  static constexpr size_t kFirstSlots = 64;

  Shard& ShardOf(uint32_t hash) { return shards_[(hash >> 7) % kShards]; }
  // Where a probe for the hash starts; the bits that chose the shard are left out.
  static size_t HomeOf(uint32_t hash, size_t mask) { return (hash ^ (hash >> 13) * 0x9E3779B1u) & mask; }

  static Slot& FreeSlotFor(Shard& shard, uint32_t hash) {
    const size_t mask = shard.slots.size() - 1;
    size_t i = HomeOf(hash, mask);
    while (shard.slots[i].block) i = (i + 1) & mask;
    return shard.slots[i];
  }

  // Twice the slots (the first ones at the first text), every block in its new place.
  static void Grow(Shard& shard) {
    std::vector<Slot> previous(shard.slots.empty() ? kFirstSlots : shard.slots.size() * 2);
    previous.swap(shard.slots);
    for (const Slot& slot : previous)
      if (slot.block) FreeSlotFor(shard, slot.hash) = slot;
  }

  std::array<Shard, kShards> shards_;
};

CTextPool& Pool() {
  // Never destroyed: texts held by static objects may be let go after the end of main.
  static CTextPool* const pool = new CTextPool();
  return *pool;
}

}  // namespace

// The texts one thread found last, each with one holder for the table and a few counted ahead
// for the texts handed out: a text found again costs no lock and no write shared with other
// threads until its holders counted ahead are used up.
class CFoundTexts {
 public:
  CFoundTexts() = default;
  CFoundTexts(const CFoundTexts&) = delete;
  CFoundTexts& operator=(const CFoundTexts&) = delete;
  ~CFoundTexts() { Clear(); }

  // A holder more of the text's pooled block.
  Block* Find(tstring_view text) {
    const size_t hash = HashOf(text);
    Slot& slot = slots_[(hash ^ (hash >> 13)) % kSlots];
    // The hash is compared in the slot: a slot held by another text (one goods file's own id met
    // the slot of another's) is passed over without reading that text's memory.
    if (slot.block && slot.hash == static_cast<uint32_t>(hash) && slot.block->view() == text) {
      if (slot.ahead == 0) {
        slot.block->holders.fetch_add(kAhead, std::memory_order_relaxed);
        slot.ahead = kAhead;
      }
      --slot.ahead;
      return slot.block;
    }
    bool made = false;
    Block* block = Pool().Find(text, hash, &made);
    // Nothing to find again when the pool could not take the text; and a text that no one held
    // yet (one goods file's own price) is not kept either: it would push out a text met in many
    // files for one that may never come back. Met again, the pool has it and it is kept then.
    if (!block->pooled || made) return block;
    if (slot.block) CSharedText::Release(slot.block, 1 + slot.ahead);
    block->holders.fetch_add(1 + kAhead, std::memory_order_relaxed);
    slot.block = block;
    slot.hash = static_cast<uint32_t>(hash);
    slot.ahead = kAhead;
    return block;
  }

  void Clear() {
    for (Slot& slot : slots_) {
      if (slot.block) CSharedText::Release(slot.block, 1 + slot.ahead);
      slot = Slot();
    }
  }

 private:
  struct Slot {
    Block* block = nullptr;
    uint32_t hash = 0;   // the block's
    uint32_t ahead = 0;  // holders counted and not handed out yet
  };
  static constexpr size_t kSlots = 4096;
  static constexpr uint32_t kAhead = 64;

  std::array<Slot, kSlots> slots_{};
};

namespace {

// The thread's table while KeepFoundTexts is in force.
thread_local CFoundTexts* foundTexts = nullptr;

}  // namespace

void CSharedText::KeepFoundTexts() {
  if (foundTexts) return;
  // Let go of with the thread at the latest.
  static thread_local CFoundTexts table;
  foundTexts = &table;
}

void CSharedText::LetGoOfFoundTexts() {
  if (!foundTexts) return;
  foundTexts->Clear();
  foundTexts = nullptr;
}

CSharedText::CSharedText(tstring_view text) {
  if (text.empty()) return;
  if (text.size() > kPooledLongest) block_ = NewBlock(text, 0, false);
  else if (foundTexts) block_ = foundTexts->Find(text);
  else block_ = Pool().Find(text, HashOf(text));
}

CSharedText CSharedText::Own(tstring_view text) {
  CSharedText own;
  if (!text.empty()) own.block_ = NewBlock(text, 0, false);
  return own;
}

CSharedText::CSharedText(const CSharedText& other) noexcept : block_(other.block_) {
  if (block_) block_->holders.fetch_add(1, std::memory_order_relaxed);
}

CSharedText::~CSharedText() { Release(block_); }

CSharedText& CSharedText::operator=(const CSharedText& other) noexcept {
  if (block_ != other.block_) {
    if (other.block_) other.block_->holders.fetch_add(1, std::memory_order_relaxed);
    Release(block_);
    block_ = other.block_;
  }
  return *this;
}

CSharedText& CSharedText::operator=(CSharedText&& other) noexcept {
  if (this != &other) {
    Release(block_);
    block_ = other.block_;
    other.block_ = nullptr;
  }
  return *this;
}

CSharedText& CSharedText::operator+=(tstring_view text) {
  if (text.empty()) return *this;
  tstring joined(view());
  joined += text;
  return *this = CSharedText(joined);
}

size_t CSharedText::size() const noexcept { return block_ ? block_->size : 0; }

const char16_t* CSharedText::data() const noexcept { return block_ ? block_->text() : kNoText; }

void CSharedText::clear() noexcept {
  Release(block_);
  block_ = nullptr;
}

void CSharedText::Release(Block* block, uint32_t holders) noexcept {
  if (!block || block->holders.fetch_sub(holders, std::memory_order_acq_rel) != holders) return;
  if (block->pooled) Pool().Forget(block);
  FreeBlock(block);
}

size_t CSharedText::PooledCount() { return Pool().Count(); }
