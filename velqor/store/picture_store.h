#pragma once
// The picture index. All pictures of all accounts' goods live in one folder, "__pictures" in the
// data folder, each stored as "<id>.jpg" where the id is the MD5 of the picture's bytes in 32
// lower-case hexadecimal digits, so that a picture used by several goods is stored once. The
// index records which picture ids each goods key uses; it is kept in "Goods.txt" in the same
// folder: text in the system code page, no line breaks, one record "key:id:id;" per key that has
// at least one id, the records one after the other.
//
// Keys and ids are compared ignoring letter case; ids added are stored in lower case. Every
// operation on the index takes its lock. A change sets two save deadlines on the program clock:
// SaveIfDue, called every second by the timer thread, saves 10 s after the last change, and a
// steady stream of changes at the latest 120 s after the first unsaved one.
//
// The file may lag behind the goods files it guards (a kill between a record's write and the
// next save of the index): the goods store checks the index against every loaded record at each
// start (RebuildFrom) before anything can be deleted.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shared/abort_handle.h"
#include "shared/tstring.h"
#include "velqor/foundation/shared_text.h"

// One goods key (a marketplace item id or a local goods key) and the picture ids it uses, in the
// order they were added.
struct tag_PicGoods {
  tstring key;
  std::vector<tstring> ids;
};
using PicGoodsList = std::vector<tag_PicGoods>;
using PicIdList = std::vector<tstring>;

// True for exactly 32 hexadecimal digits: the only picture ids that name a file.
bool IsPictureId(tstring_view id);
// A picture id as the index holds it: its 16 bytes, and which of its 32 digits were capitals
// (bit i for digit i), so that an id is written back as it was read. Ids compare by their bytes.
struct PackedPictureId {
  std::array<uint8_t, 16> bytes{};
  uint32_t capitals = 0;
  bool operator==(const PackedPictureId& other) const { return bytes == other.bytes; }
};
// The id packed; none for a text that is no picture id (IsPictureId), told in the same pass.
std::optional<PackedPictureId> PackPictureId(tstring_view id);
// The ids a goods record's picture lists name, packed: those that are picture ids, and whether the
// lists name any id at all (the index gives a record that does its entry, with or without ids).
struct NamedPictureIds {
  std::vector<PackedPictureId> ids;
  bool any = false;
};
// A goods key as the index looks it up: its text, whether the index file can hold it, and its
// hash (letters' case ignored, as the index compares keys). Worked out once, where it costs least:
// beside the parse of a goods file, while the text is at hand.
struct PictureKey {
  PictureKey() = default;
  explicit PictureKey(CSharedText key);
  CSharedText text;
  uint64_t hash = 0;
  bool storable = false;
};
// "<data folder>/__pictures/<id>.jpg" with the id in lower case, where every reader of the store
// finds a picture. None for a text that is no picture id, or before the folders are set up.
std::optional<tstring> PictureFilePath(tstring_view id);

// Copies a picture file into the picture folder as "<id>.jpg". A file of that id that is there
// already is kept: its name is the digest of its bytes (it may be this very file). False when
// the id is no picture id or the copy failed; `error` (optional) then holds the system's error
// number of the read or the write that failed. `created` (optional) tells whether this call put
// the file there. Files only: no lock.
bool CopyPictureIntoStore(tstring_view file, tstring_view id, int* error = nullptr, bool* created = nullptr);
// Deletes "<id>.jpg" for each id of the list; the number of files deleted. Files only: no lock.
int DeletePictureFiles(const PicIdList& ids);
// The picture ids a file's bytes name: every run of exactly 32 hexadecimal digits, in lower case,
// each once. A goods file that does not read whole still names its pictures this way.
PicIdList PictureIdsNamedIn(std::string_view bytes);

class CPictureStore {
 public:
  static constexpr int64_t kSaveDelaySeconds = 10;
  static constexpr int64_t kLongestSaveDelaySeconds = 120;
  // Searches for a key in a row, since the entries last moved, that walk the entries before the
  // index makes its table of where they are.
  static constexpr int kWalksBeforeTable = 16;

  CPictureStore();
  ~CPictureStore();
  CPictureStore(const CPictureStore&) = delete;
  CPictureStore& operator=(const CPictureStore&) = delete;

  // Reads "Goods.txt" into the index in file order, replacing what it held; repeated keys stay
  // separate entries, ids that are not 32 hexadecimal digits are dropped. A missing file gives an
  // empty index. A file that exists but cannot be read gives an empty index too, and false: the
  // index is then never saved over that file in this run. A file that does not read whole (empty,
  // its last record cut, a field that is no picture id) gives the records read whole.
  //
  // An index that was not read whole does not know every key that uses a picture: until it is
  // rebuilt from the goods records (RebuildFrom) no picture file is deleted.
  bool Load();
  // True while the index read at Load was not whole (or could not be read) and has not been
  // rebuilt.
  bool NeedsRebuild() const;
  // Checks the index against the goods files once every record is loaded: each record's ids are
  // added where the index lacks them (a save of the index that a kill cut off), `kept` are the
  // ids named by goods files that gave no record (damaged, set aside), which are never deleted in
  // this run, and an index that was not read whole is whole again. With `allKnown` false (a goods
  // file could not be read at all, so the pictures it names are unknown) no picture is deleted in
  // this run and a cut index stays unsaved.
  void RebuildFrom(const PicGoodsList& records, const PicIdList& kept = {}, bool allKnown = true);
  // Called with a goods key that names ids and the picture ids among them (maybe none), packed.
  // The visit may take both rather than copy them: a new entry takes the key's text (left
  // empty), an entry without ids the vector of ids (left empty).
  using PicGoodsVisit = std::function<void(PictureKey& key, std::vector<PackedPictureId>& ids)>;
  // The same check for records that `walk` hands to the visit it is given, one after the other;
  // `records` tells about how many, so that room is made for them at once. The walk runs under
  // the index's lock: it must take no lock that a thread holds while it uses the index (a goods
  // lock).
  void RebuildFrom(const std::function<void(const PicGoodsVisit&)>& walk, size_t records, const PicIdList& kept,
                   bool allKnown);
  // Writes the index in one atomic replacement of "Goods.txt"; entries without ids are left out,
  // and an index without entries deletes the file. False when nothing was written.
  bool Save();
  // Saves when the short or the long deadline has been reached; a save that succeeded clears
  // both, one that failed keeps them, so the next call tries again. A deadline further ahead than
  // its delay counts as reached: the clock was set back after the change.
  void SaveIfDue();
  // True while a change has not been saved: the exit saves then.
  bool HasUnsavedChanges() const;

  // True when the key holds the id afterwards (also when it held it already). False for an empty
  // key, a key with ":" or ";" (the file could not hold it) or a text that is no picture id.
  bool AddPicture(tstring_view key, tstring_view id);
  // Downloads the address (HttpDownload, with the stop event) into a temporary file, adds the
  // file's digest to the key and stores the file as "<id>.jpg", or keeps the file of that id that
  // is there already. True with the id; false when the download or the adding failed, and then
  // nothing changed.
  bool DownloadPicture(tstring_view key, tstring_view address, AbortHandle stop, tstring& id);
  // When the old key exists, its entry moves to the end of the index under the new key (a new key
  // that already had an entry then has two).
  void RenameGoods(tstring_view oldKey, tstring_view newKey);
  // The old key's ids join the new key's entry (made when missing, each id once) and the old key's
  // entry goes; no picture file is deleted.
  void MergeGoods(tstring_view oldKey, tstring_view newKey);
  // Takes the key's entry out and deletes the picture files of its ids that no remaining key uses
  // (none while the index needs rebuilding).
  void RemoveGoods(tstring_view key);
  // The same for many keys in one pass over the index (a key given twice takes out its first two
  // entries): what the removals one after the other would leave, without a search of the index
  // for each key.
  void RemoveGoods(std::span<const tstring_view> keys);
  // Deletes the picture file of each old id that is neither kept nor used by any key (none while
  // the index needs rebuilding).
  void DeleteDroppedPictures(const PicIdList& oldIds, const PicIdList& keptIds);
  // A copy of the whole index.
  PicGoodsList CopyIndex() const;
  // Adds each key's ids that it does not hold yet (a missing key gets an entry); the number of
  // ids added.
  int MergeIndex(const PicGoodsList& list);
  // Takes the listed ids out of each listed key that exists (the entry stays, maybe without ids);
  // the number of ids taken out.
  int RemoveIds(const PicGoodsList& list);

 private:
  // One goods key and its ids. The store holds one per goods record: the key is shared with the
  // record's id, and an id takes 20 bytes rather than a text of 32 characters. The key's hash
  // (ignoring the case of ASCII letters, as keys are compared) is kept beside it: a search for a
  // key passes over the other entries by their hashes, without reading their keys' texts, which
  // lie elsewhere in memory (a deletion of many goods searches once for each).
  struct Entry {
    explicit Entry(CSharedText text, std::vector<PackedPictureId> pictureIds = {});
    // With the key's hash known already (KeyHash).
    Entry(CSharedText text, uint64_t hash);
    CSharedText key;
    std::vector<PackedPictureId> ids;
    uint32_t keyHash = 0;
  };
  static tstring Text(const PackedPictureId& id);
  static std::vector<PackedPictureId> PackedIds(const PicIdList& ids);
  static tag_PicGoods Copy(const Entry& entry);

  class KeyPositions;
  // `positions_`, made when there is none (with room for `moreKeys` keys to come).
  KeyPositions& Positions(size_t moreKeys = 0);
  auto KeyAt() const {
    return [this](size_t position) { return goods_[position].key.view(); };
  }
  // The first entry of the key (keys compare ignoring the case of ASCII letters).
  std::vector<Entry>::iterator FindKey(tstring_view key);
  // Any change to the entries but an entry appended: their positions are looked up afresh, by
  // walks until searches come in a run again.
  void ForgetPositions();
  // Deletes the picture file of each candidate that no key names and that is not kept (nothing
  // while deletions are held or the index needs rebuilding).
  void DeleteUnusedLocked(std::vector<PackedPictureId> candidates);
  bool AddPictureLocked(tstring_view key, tstring_view id);
  int MergeIndexLocked(const PicGoodsList& list);
  int MergeLocked(const std::function<void(const PicGoodsVisit&)>& walk, size_t records);
  bool SaveLocked();
  void MarkChanged();

  mutable std::mutex lock_;
  std::vector<Entry> goods_;
  // Where each key's first entry is, kept while entries are only appended (a restore or a
  // download adds the pictures of each record it stores: one walk over the index for each would
  // cost the square of the store's size). Any other change drops it; a search walks the entries
  // then, and only the kWalksBeforeTable-th walk in a row makes the table again: making it costs
  // a few walks, and the upload of each new item moves the entries (its local key merges into
  // the item's) before the next few searches.
  std::unique_ptr<KeyPositions> positions_;
  int walksSinceMove_ = 0;
  int64_t shortDeadline_ = 0;  // program-clock seconds; 0: none
  int64_t longDeadline_ = 0;   // program-clock seconds; 0: none
  bool unreadable_ = false;    // "Goods.txt" exists but could not be read: never saved over
  bool notWhole_ = false;      // read in part or not at all, not rebuilt yet: nothing deleted or saved
  bool deletionsHeld_ = false;  // some goods file's pictures are unknown: nothing deleted
  std::vector<PackedPictureId> kept_;  // named by goods files that gave no record
};
