#include "velqor/store/picture_store.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/md5_file.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/store/http_download.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kPictureIdLength = 32;

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

tstring LowerAscii(tstring_view text) {
  tstring lower(text);
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lower;
}

bool SameText(tstring_view a, tstring_view b) { return platform::EqualsNoCaseAscii(a, b); }

bool Contains(const std::vector<tstring>& ids, tstring_view id) {
  return std::any_of(ids.begin(), ids.end(), [&](const tstring& each) { return SameText(each, id); });
}

// The digit's value; -1 for a character that is no hexadecimal digit.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A key the index file can hold: the file separates keys and ids with ":" and records with ";".
bool IsStorableKey(tstring_view key) { return !key.empty() && key.find_first_of(u":;") == tstring_view::npos; }

uint64_t KeyHash(tstring_view key) { return platform::NoCaseAsciiHash()(key); }
uint32_t Fold(uint64_t hash) { return static_cast<uint32_t>(hash ^ (hash >> 32)); }

std::optional<tstring> PictureFolder() {
  const tstring data = DataFolder();
  if (data.empty()) return std::nullopt;
  return FormatPath(u"%s/__pictures", data);
}

std::optional<tstring> IndexFilePath() {
  const std::optional<tstring> folder = PictureFolder();
  if (!folder) return std::nullopt;
  return FormatPath(u"%s/Goods.txt", *folder);
}

bool FileExists(const tstring& path) {
  std::error_code error;
  return fs::exists(fs::path(NativePath(path)), error);
}

bool DeleteFile(const tstring& path) {
  std::error_code error;
  return fs::remove(fs::path(NativePath(path)), error);
}

bool DeletePictureFile(tstring_view id) {
  const std::optional<tstring> path = PictureFilePath(id);
  return path && DeleteFile(*path);
}

}  // namespace

// The index's entries by key: an open-addressed table of entry positions, each beside its key's
// hash, so that a new key costs no allocation and a lookup reads the key texts (memory elsewhere,
// one miss each) only of entries whose hash matches. Keys are hashed (KeyHash) and compared as the
// index compares them: ignoring the case of ASCII letters.
class CPictureStore::KeyPositions {
 public:
  static constexpr size_t kNotHeld = SIZE_MAX;

  explicit KeyPositions(size_t keys) { Grow(keys); }
  // The position held for the key, kNotHeld when none is.
  template <class KeyAt>
  size_t Find(tstring_view key, uint32_t tag, const KeyAt& keyAt) const {
    for (size_t at = Start(tag);; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.position == kEmpty) return kNotHeld;
      if (slot.tag == tag && SameText(keyAt(slot.position), key)) return slot.position;
    }
  }
  // The position of the first entry added with the key of that hash (folded: Fold); a key not
  // held yet is held from now on at `position`, which is then returned. `keyAt` gives the key of
  // a position held.
  template <class KeyAt>
  size_t FindOrAdd(tstring_view key, uint32_t tag, size_t position, const KeyAt& keyAt) {
    for (size_t at = Start(tag);; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.position == kEmpty) {
        slot = Slot{tag, static_cast<uint32_t>(position)};
        if (++held_ * 2 > slots_.size()) Grow(held_);
        return position;
      }
      if (slot.tag == tag && SameText(keyAt(slot.position), key)) return slot.position;
    }
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    uint32_t tag = 0;  // the key's hash folded into 32 bits
    uint32_t position = kEmpty;
  };
  // Fibonacci hashing: the tag's bits mixed into the top ones, which pick the slot.
  size_t Start(uint32_t tag) const { return static_cast<size_t>((tag * 0x9E3779B97F4A7C15ull) >> shift_); }
  // Room for twice the keys, so that a run of taken slots stays short; the keys held move over
  // by their tags alone.
  void Grow(size_t keys) {
    std::vector<Slot> old = std::move(slots_);
    const size_t size = std::bit_ceil(std::max<size_t>(keys * 2, 16));
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64 - std::countr_zero(size);
    for (const Slot& slot : old) {
      if (slot.position == kEmpty) continue;
      size_t at = Start(slot.tag);
      while (slots_[at].position != kEmpty) at = (at + 1) & mask_;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 64;
  size_t held_ = 0;
};

namespace {

// Hands each entry of a list to a visit of the index.
void VisitList(const PicGoodsList& list, const CPictureStore::PicGoodsVisit& visit) {
  std::vector<PackedPictureId> ids;
  for (const tag_PicGoods& entry : list) {
    ids.clear();
    for (const tstring& id : entry.ids)
      if (const std::optional<PackedPictureId> packed = PackPictureId(id)) ids.push_back(*packed);
    PictureKey key{CSharedText(entry.key)};
    visit(key, ids);
  }
}

}  // namespace

PictureKey::PictureKey(CSharedText key)
    : text(std::move(key)), hash(KeyHash(text)), storable(IsStorableKey(text)) {}

CPictureStore::Entry::Entry(CSharedText text, std::vector<PackedPictureId> pictureIds)
    : key(std::move(text)), ids(std::move(pictureIds)), keyHash(Fold(KeyHash(key))) {}

CPictureStore::Entry::Entry(CSharedText text, uint64_t hash) : key(std::move(text)), keyHash(Fold(hash)) {}

bool IsPictureId(tstring_view id) {
  return id.size() == kPictureIdLength && std::all_of(id.begin(), id.end(), IsHexDigit);
}

std::optional<PackedPictureId> PackPictureId(tstring_view id) {
  if (id.size() != kPictureIdLength) return std::nullopt;
  PackedPictureId packed;
  for (size_t i = 0; i < kPictureIdLength; ++i) {
    const char16_t c = id[i];
    const int value = HexValue(c);
    if (value < 0) return std::nullopt;
    if (c >= u'A' && c <= u'F') packed.capitals |= 1u << i;
    packed.bytes[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? value << 4 : value);
  }
  return packed;
}

std::optional<tstring> PictureFilePath(tstring_view id) {
  if (!IsPictureId(id)) return std::nullopt;
  const std::optional<tstring> folder = PictureFolder();
  if (!folder) return std::nullopt;
  const std::optional<tstring> path = platform::JoinPath(*folder, LowerAscii(id) + u".jpg");
  if (!path) return std::nullopt;
  return FormatPathText(*path);
}

bool CopyPictureIntoStore(tstring_view file, tstring_view id, int* error, bool* created) {
  if (error) *error = 0;
  if (created) *created = false;
  const auto fail = [error](int cause) {
    if (error) *error = cause != 0 ? cause : EIO;
    return false;
  };
  const std::optional<tstring> target = PictureFilePath(id);
  if (!target) return fail(EINVAL);
  if (FileExists(*target)) return true;
  errno = 0;
  const std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(tstring(file)));
  if (!bytes) return fail(errno);
  if (!platform::WriteFileAtomic(NativePath(*target), *bytes)) return fail(errno);
  if (created) *created = true;
  return true;
}

int DeletePictureFiles(const PicIdList& ids) {
  int deleted = 0;
  for (const tstring& id : ids) {
    if (DeletePictureFile(id)) ++deleted;
  }
  return deleted;
}

PicIdList PictureIdsNamedIn(std::string_view bytes) {
  PicIdList ids;
  std::unordered_set<tstring> seen;
  size_t at = 0;
  while (at < bytes.size()) {
    if (!IsHexDigit(static_cast<unsigned char>(bytes[at]))) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < bytes.size() && IsHexDigit(static_cast<unsigned char>(bytes[end]))) ++end;
    if (end - at == kPictureIdLength) {
      tstring id = LowerAscii(platform::Utf8ToUtf16(bytes.substr(at, end - at)));
      if (seen.insert(id).second) ids.push_back(std::move(id));
    }
    at = end;
  }
  return ids;
}

// ---------------------------------------------------------------------------------------------

bool CPictureStore::Load() {
  std::lock_guard<std::mutex> guard(lock_);
  goods_.clear();
  ForgetPositions();
  unreadable_ = false;
  notWhole_ = false;
  const std::optional<tstring> path = IndexFilePath();
  if (!path) return false;
  platform::ReadFailure why = platform::ReadFailure::kNone;
  const std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(*path), &why);
  if (!bytes) {
    unreadable_ = why == platform::ReadFailure::kUnreadable;
    notWhole_ = unreadable_;
    return !unreadable_;
  }
  // The index is saved as whole records, each closed by ";", and an index without records is no
  // file at all: anything else was cut short or damaged.
  notWhole_ = bytes->empty() || bytes->back() != ';';
  goods_.reserve(static_cast<size_t>(std::count(bytes->begin(), bytes->end(), ';')) + 1);
  // Split as bytes: neither ";" nor ":" occurs inside a character of the system code page.
  size_t start = 0;
  while (start < bytes->size()) {
    size_t end = bytes->find(';', start);
    if (end == std::string::npos) {
      // The unclosed last record: without a ":" even its key may be cut, so it is left out; a
      // cut last id is no picture id and is dropped below.
      end = bytes->size();
      if (bytes->find(':', start) == std::string::npos) break;
    }
    if (end > start) {
      // One record, "key:id:id"; fields after the key that are no picture id are dropped.
      const tstring record = platform::Gb936ToUtf16(std::string_view(*bytes).substr(start, end - start));
      const size_t keyEnd = record.find(u':');
      Entry entry(CSharedText(tstring_view(record).substr(0, keyEnd)));
      size_t fields = 0;
      for (size_t at = keyEnd; at != tstring::npos;) {
        const size_t next = record.find(u':', at + 1);
        const tstring_view field = tstring_view(record).substr(at + 1, next == tstring::npos ? tstring::npos : next - at - 1);
        ++fields;
        if (const std::optional<PackedPictureId> stored = PackPictureId(field)) entry.ids.push_back(*stored);
        at = next;
      }
      // Every field after the key was a picture id and there was at least one.
      if (entry.ids.empty() || entry.ids.size() != fields) notWhole_ = true;
      goods_.push_back(std::move(entry));
    }
    start = end + 1;
  }
  return true;
}

bool CPictureStore::NeedsRebuild() const {
  std::lock_guard<std::mutex> guard(lock_);
  return notWhole_;
}

void CPictureStore::RebuildFrom(const PicGoodsList& records, const PicIdList& kept, bool allKnown) {
  RebuildFrom([&records](const PicGoodsVisit& visit) { VisitList(records, visit); }, records.size(), kept, allKnown);
}

void CPictureStore::RebuildFrom(const std::function<void(const PicGoodsVisit&)>& walk, size_t records,
                                const PicIdList& kept, bool allKnown) {
  std::lock_guard<std::mutex> guard(lock_);
  MergeLocked(walk, records);
  kept_ = PackedIds(kept);
  deletionsHeld_ = !allKnown;
  // While a goods file could not be read the cut file stays as it is (SaveLocked), so the next
  // start finds it cut again and holds deletions again.
  if (!allKnown) return;
  if (notWhole_ && !unreadable_) MarkChanged();  // the fuller index replaces the cut file
  notWhole_ = false;
}

bool CPictureStore::Save() {
  std::lock_guard<std::mutex> guard(lock_);
  return SaveLocked();
}

bool CPictureStore::SaveLocked() {
  // An index not rebuilt from every record is never written: a whole-looking file would end the
  // hold on deletions at the next start.
  if (unreadable_ || notWhole_) return false;
  const std::optional<tstring> path = IndexFilePath();
  if (!path) return false;
  if (goods_.empty()) {
    DeleteFile(*path);
    return !FileExists(*path);
  }
  std::string bytes;
  bytes.reserve(goods_.size() * 80);
  for (const Entry& entry : goods_) {
    if (entry.ids.empty()) continue;
    // Keys are written whole, however long: a cut key would hand its pictures to another key.
    bytes += platform::Utf16ToGb936(entry.key);
    for (const PackedPictureId& id : entry.ids) {
      bytes += ':';
      for (const char16_t c : Text(id)) bytes += static_cast<char>(c);  // hexadecimal digits
    }
    bytes += ';';
  }
  return platform::WriteFileAtomic(NativePath(*path), bytes);
}

void CPictureStore::SaveIfDue() {
  std::lock_guard<std::mutex> guard(lock_);
  const int64_t now = ProgramClockNow();
  // A deadline is never set further ahead than its delay: one that is lies in a clock set back
  // since, and waiting for it would hold the save off for as long as the clock went back.
  const auto due = [now](int64_t deadline, int64_t delay) {
    return deadline != 0 && (now >= deadline || deadline - now > delay);
  };
  const bool shortDue = due(shortDeadline_, kSaveDelaySeconds);
  const bool longDue = due(longDeadline_, kLongestSaveDelaySeconds);
  if ((shortDue || longDue) && SaveLocked()) {
    shortDeadline_ = 0;
    longDeadline_ = 0;
  }
}

bool CPictureStore::HasUnsavedChanges() const {
  std::lock_guard<std::mutex> guard(lock_);
  return longDeadline_ != 0;
}

void CPictureStore::MarkChanged() {
  const int64_t now = ProgramClockNow();
  shortDeadline_ = now + kSaveDelaySeconds;
  if (longDeadline_ == 0) longDeadline_ = now + kLongestSaveDelaySeconds;
}

tstring CPictureStore::Text(const PackedPictureId& id) {
  tstring text(kPictureIdLength, u'0');
  for (size_t i = 0; i < kPictureIdLength; ++i) {
    const int value = i % 2 == 0 ? id.bytes[i / 2] >> 4 : id.bytes[i / 2] & 0xF;
    const char16_t ten = (id.capitals >> i) & 1 ? u'A' : u'a';
    text[i] = static_cast<char16_t>(value < 10 ? u'0' + value : ten + (value - 10));
  }
  return text;
}

std::vector<PackedPictureId> CPictureStore::PackedIds(const PicIdList& ids) {
  std::vector<PackedPictureId> stored;
  for (const tstring& id : ids)
    if (const std::optional<PackedPictureId> one = PackPictureId(id)) stored.push_back(*one);
  return stored;
}

tag_PicGoods CPictureStore::Copy(const Entry& entry) {
  tag_PicGoods copy{entry.key.str(), {}};
  copy.ids.reserve(entry.ids.size());
  for (const PackedPictureId& id : entry.ids) copy.ids.push_back(Text(id));
  return copy;
}

CPictureStore::CPictureStore() = default;
CPictureStore::~CPictureStore() = default;

void CPictureStore::ForgetPositions() {
  positions_.reset();
  walksSinceMove_ = 0;
}

CPictureStore::KeyPositions& CPictureStore::Positions(size_t moreKeys) {
  if (!positions_) {
    positions_ = std::make_unique<KeyPositions>(goods_.size() + moreKeys);
    for (size_t i = 0; i < goods_.size(); ++i) positions_->FindOrAdd(goods_[i].key, goods_[i].keyHash, i, KeyAt());
  }
  return *positions_;
}

std::vector<CPictureStore::Entry>::iterator CPictureStore::FindKey(tstring_view key) {
  const uint32_t hash = Fold(KeyHash(key));
  if (!positions_ && ++walksSinceMove_ < kWalksBeforeTable) {
    return std::find_if(goods_.begin(), goods_.end(),
                        [&](const Entry& entry) { return entry.keyHash == hash && SameText(entry.key, key); });
  }
  const size_t position = Positions().Find(key, hash, KeyAt());
  return position == KeyPositions::kNotHeld ? goods_.end() : goods_.begin() + static_cast<std::ptrdiff_t>(position);
}

void CPictureStore::DeleteUnusedLocked(std::vector<PackedPictureId> candidates) {
  // An index that was not read whole may lack every other key that uses these pictures.
  if (notWhole_ || deletionsHeld_ || candidates.empty()) return;
  const auto byBytes = [](const PackedPictureId& a, const PackedPictureId& b) { return a.bytes < b.bytes; };
  std::sort(candidates.begin(), candidates.end(), byBytes);
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  // The candidates no key names and none is kept: one pass over the index for them all.
  const auto head = [](const PackedPictureId& id) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, id.bytes.data(), sizeof bytes);
    return bytes;
  };
  std::unordered_multimap<uint64_t, size_t> unused;
  for (size_t i = 0; i < candidates.size(); ++i) unused.emplace(head(candidates[i]), i);
  const auto markUsed = [&](const std::vector<PackedPictureId>& ids) {
    for (const PackedPictureId& id : ids) {
      const auto [first, last] = unused.equal_range(head(id));
      for (auto at = first; at != last;) at = candidates[at->second] == id ? unused.erase(at) : std::next(at);
    }
  };
  markUsed(kept_);
  for (const Entry& entry : goods_) {
    if (unused.empty()) return;
    markUsed(entry.ids);
  }
  for (const auto& [bytes, at] : unused) DeletePictureFile(Text(candidates[at]));
}

bool CPictureStore::AddPicture(tstring_view key, tstring_view id) {
  std::lock_guard<std::mutex> guard(lock_);
  return AddPictureLocked(key, id);
}

bool CPictureStore::AddPictureLocked(tstring_view key, tstring_view id) {
  std::optional<PackedPictureId> found = IsStorableKey(key) ? PackPictureId(id) : std::nullopt;
  if (!found) return false;
  PackedPictureId& stored = *found;
  auto entry = FindKey(key);
  if (entry == goods_.end()) {
    goods_.push_back(Entry(CSharedText(key)));
    entry = std::prev(goods_.end());
    if (positions_) positions_->FindOrAdd(entry->key, entry->keyHash, goods_.size() - 1, KeyAt());
  } else if (std::find(entry->ids.begin(), entry->ids.end(), stored) != entry->ids.end()) {
    return true;
  }
  stored.capitals = 0;  // new ids are kept in lower case
  entry->ids.push_back(stored);
  MarkChanged();
  return true;
}

bool CPictureStore::DownloadPicture(tstring_view key, tstring_view address, AbortHandle stop, tstring& id) {
  // The transfer and the digest need no lock: a slow picture server must not hold up every other
  // user of the index. The picture stays in memory until its digest is known, so one the store
  // holds already is never written again.
  std::string bytes;
  if (!IsStorableKey(key) || !HttpDownloadBytes(address, stop, bytes)) return false;
  const tstring digestId = DigestToHex(Md5Buffer(bytes).data(), false);
  const std::optional<tstring> target = PictureFilePath(digestId);
  if (!target) return false;
  // A file named by the digest of its bytes holds these very bytes: it stays as it is. Written
  // outside the lock, as two writers of one id write the same bytes.
  if (!FileExists(*target)) platform::WriteFileAtomic(NativePath(*target), bytes);

  std::lock_guard<std::mutex> guard(lock_);
  // Under the lock nobody deletes the file: one deleted in the moment before (another key let go
  // of the same picture) is written again. A picture that cannot be kept is not indexed.
  if (!FileExists(*target) && !platform::WriteFileAtomic(NativePath(*target), bytes)) return false;
  if (!AddPictureLocked(key, digestId)) return false;
  id = digestId;
  return true;
}

void CPictureStore::RenameGoods(tstring_view oldKey, tstring_view newKey) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!IsStorableKey(newKey)) return;
  const auto entry = FindKey(oldKey);
  if (entry == goods_.end()) return;
  Entry renamed{CSharedText(newKey), std::move(entry->ids)};
  goods_.erase(entry);
  goods_.push_back(std::move(renamed));
  ForgetPositions();
  MarkChanged();
}

void CPictureStore::MergeGoods(tstring_view oldKey, tstring_view newKey) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!IsStorableKey(newKey) || SameText(oldKey, newKey)) return;
  const auto entry = FindKey(oldKey);
  if (entry == goods_.end()) return;
  const std::vector<PackedPictureId> ids = std::move(entry->ids);
  goods_.erase(entry);
  ForgetPositions();
  MarkChanged();
  for (const PackedPictureId& id : ids) AddPictureLocked(newKey, Text(id));
}

void CPictureStore::RemoveGoods(tstring_view key) { RemoveGoods(std::span<const tstring_view>(&key, 1)); }

void CPictureStore::RemoveGoods(std::span<const tstring_view> keys) {
  // Each key given, with how many of its first entries are still to go; found by hash.
  struct Wanted {
    tstring_view key;
    size_t times = 0;
  };
  std::vector<Wanted> wanted;
  std::unordered_multimap<uint32_t, size_t> byHash;
  for (const tstring_view key : keys) {
    const uint32_t hash = Fold(KeyHash(key));
    const auto [first, last] = byHash.equal_range(hash);
    const auto same = std::find_if(first, last, [&](const auto& at) { return SameText(wanted[at.second].key, key); });
    if (same != last) {
      ++wanted[same->second].times;
    } else {
      byHash.emplace(hash, wanted.size());
      wanted.push_back(Wanted{key, 1});
    }
  }
  std::lock_guard<std::mutex> guard(lock_);
  // One pass: the entries that go give up their ids, the others close up in their order.
  std::vector<PackedPictureId> freed;
  size_t kept = 0;
  for (size_t i = 0; i < goods_.size(); ++i) {
    Entry& entry = goods_[i];
    const auto [first, last] = byHash.equal_range(entry.keyHash);
    const auto goes = std::find_if(first, last, [&](const auto& at) {
      return wanted[at.second].times > 0 && SameText(entry.key, wanted[at.second].key);
    });
    if (goes != last) {
      --wanted[goes->second].times;
      freed.insert(freed.end(), entry.ids.begin(), entry.ids.end());
      continue;
    }
    if (kept != i) goods_[kept] = std::move(entry);
    ++kept;
  }
  if (kept == goods_.size()) return;
  goods_.erase(goods_.begin() + static_cast<std::ptrdiff_t>(kept), goods_.end());
  ForgetPositions();
  MarkChanged();
  DeleteUnusedLocked(std::move(freed));
}

void CPictureStore::DeleteDroppedPictures(const PicIdList& oldIds, const PicIdList& keptIds) {
  std::vector<PackedPictureId> dropped;
  for (const tstring& id : oldIds) {
    // Only a picture id names a file.
    const std::optional<PackedPictureId> stored = PackPictureId(id);
    if (stored && !Contains(keptIds, id)) dropped.push_back(*stored);
  }
  std::lock_guard<std::mutex> guard(lock_);
  DeleteUnusedLocked(std::move(dropped));
}

PicGoodsList CPictureStore::CopyIndex() const {
  std::lock_guard<std::mutex> guard(lock_);
  PicGoodsList copy;
  copy.reserve(goods_.size());
  for (const Entry& entry : goods_) copy.push_back(Copy(entry));
  return copy;
}

int CPictureStore::MergeIndex(const PicGoodsList& list) {
  std::lock_guard<std::mutex> guard(lock_);
  return MergeIndexLocked(list);
}

int CPictureStore::MergeIndexLocked(const PicGoodsList& list) {
  return MergeLocked([&list](const PicGoodsVisit& visit) { VisitList(list, visit); }, list.size());
}

int CPictureStore::MergeLocked(const std::function<void(const PicGoodsVisit&)>& walk, size_t records) {
  // The start merges every record of the store: keys are found through a table, not by walking
  // the index once per record. The first entry of a repeated key is the one FindKey finds.
  // Room for the records' keys that the index may lack (most of them it holds already).
  KeyPositions& positions = Positions(records > goods_.size() ? records - goods_.size() : 0);
  // An index without entries (none read: no file yet, or a lost one) takes an entry for about
  // every record: room for them at once, rather than room doubled again and again, each time
  // moving the entries made so far and leaving up to half of the last room unused.
  if (goods_.empty()) goods_.reserve(records);
  bool changed = false;
  int added = 0;
  walk([&](PictureKey& key, std::vector<PackedPictureId>& ids) {
    if (!key.storable) return;
    const size_t position = positions.FindOrAdd(key.text, Fold(key.hash), goods_.size(), KeyAt());
    if (position == goods_.size()) {
      goods_.push_back(Entry(std::move(key.text), key.hash));
      changed = true;
    }
    // An entry without ids takes the record's vector rather than a copy; either way the ids it
    // did not hold are kept from `held` on, each once and in lower case.
    std::vector<PackedPictureId>& entryIds = goods_[position].ids;
    const size_t held = entryIds.size();
    if (held == 0) entryIds.swap(ids);
    else entryIds.insert(entryIds.end(), ids.begin(), ids.end());
    size_t kept = held;
    for (size_t i = held; i < entryIds.size(); ++i) {
      PackedPictureId id = entryIds[i];
      if (std::find(entryIds.begin(), entryIds.begin() + kept, id) != entryIds.begin() + kept) continue;
      id.capitals = 0;
      entryIds[kept++] = id;
    }
    entryIds.resize(kept);
    if (kept > held) changed = true;
    added += static_cast<int>(kept - held);
  });
  if (changed) MarkChanged();
  return added;
}

int CPictureStore::RemoveIds(const PicGoodsList& list) {
  std::lock_guard<std::mutex> guard(lock_);
  int removed = 0;
  for (const tag_PicGoods& source : list) {
    const auto entry = FindKey(source.key);
    if (entry == goods_.end()) continue;
    for (const tstring& id : source.ids) {
      const std::optional<PackedPictureId> stored = PackPictureId(id);  // the index holds only picture ids
      if (!stored) continue;
      removed += static_cast<int>(std::erase(entry->ids, *stored));
    }
  }
  if (removed > 0) MarkChanged();
  return removed;
}
