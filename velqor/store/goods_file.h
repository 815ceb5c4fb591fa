#pragma once
// The two files that hold a goods record on disk, below the data folder (DataFolder()):
//   "<data>/<owner>/Goods/<num_iid>.csv"   the goods file: a key/value table in the system code page
//   "<data>/<owner>/desc/<num_iid>.html"   the description, in the system code page
// and, while an add of the record's item went unanswered (kGoodsAddSent) and until the record's
// files are under its item's id, what that add sent:
//   "<data>/<owner>/AddSent/<num_iid>.csv"  (add_sent_values.h)
// and what moves or deletes them with the record. A record without an owner or a num_iid has no
// files; an owner that is not a safe folder name or an id that is not decimal digits gets none
// either, so no outside text can lead a path out of the account's folder.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/tstring.h"
#include "velqor/store/column_sets.h"
#include "velqor/store/description_to_show.h"
#include "velqor/store/goods_record.h"

// What the record's file operations need from the store around it. The store registers one at
// start-up, before other threads run; with none registered, no other record is known and there is
// no picture index to keep in step. Its calls take the store's own locks, so a num_iid is never
// set (SetGoodsField, RenameGoodsFiles) while the owner's goods lock is held.
class IGoodsFilesHost {
 public:
  // True when a record of the account `record.owner` other than `record` has `id` as its num_iid
  // (letter case not counting). Searched under that account's goods lock.
  virtual bool IsGoodsIdTaken(const tag_TbGoods& record, tstring_view id) = 0;
  // The picture index: the entry of a goods key moves to a new key; the entries of the keys are
  // removed, with the pictures no other key uses; a picture id is added to a key.
  virtual void RenamePictureGoods(tstring_view oldKey, tstring_view newKey) = 0;
  virtual void RemovePictureGoods(std::span<const tstring_view> keys) = 0;
  virtual void AddPictureGoods(tstring_view key, tstring_view pictureId) = 0;
  // The fields every goods file holds: a record that takes a new id is written under it as it
  // moves (RenameGoodsFiles). Null: its files are only moved.
  virtual const tag_PageLvColumnSet* GoodsKeys() { return nullptr; }
  // Writes one of a record's files now (deletes it for no bytes), in order with the store's other
  // writes of that file: a queued older write of it never lands afterwards. False with errno set
  // when it failed. Without a host the file is written directly.
  virtual bool WriteRecordFile(tstring_view path, std::optional<std::string_view> bytes);
  // Deletes many records' files at once, in order with the store's other writes of them, as
  // WriteRecordFile deletes one (a file that cannot be deleted stays).
  virtual void DeleteRecordFiles(const std::vector<tstring>& paths);
  // Before a record's files are moved: queued writes of them are dropped and one in flight is
  // waited for, so that none lands after the move.
  virtual void ForgetRecordFiles(const std::vector<tstring>& paths) { (void)paths; }

 protected:
  ~IGoodsFilesHost() = default;
};

// Null unregisters.
void SetGoodsFilesHost(IGoodsFilesHost* host);
IGoodsFilesHost* GoodsFilesHost();

// The record's file paths; nothing when it has none (see above) or the path is too long.
std::optional<tstring> GoodsFilePath(const tag_TbGoods& record);
std::optional<tstring> GoodsDescPath(const tag_TbGoods& record);
// The description file of the goods of that owner and id, whether or not such a record is loaded.
std::optional<tstring> GoodsDescPathFor(tstring_view owner, tstring_view id);
// The file of what an unanswered add of that owner's record of that id sent.
std::optional<tstring> AddSentPathFor(tstring_view owner, tstring_view id);

// Writes the goods file: the header "nameK,valueK", then "s_flags" and one row per column of the
// goods key set ("TbGoods.xml") in its order, `desc` left out, with the field's value as text;
// zero numbers, false flags and empty texts leave their row out. Cells quoted, CR LF between
// lines, none at the end. Without any row the file is deleted instead. True when the file holds
// the record (or is gone, for no rows).
bool WriteGoodsCsv(const tag_PageLvColumnSet& keys, tstring_view path, tag_TbGoods& record);
// What WriteGoodsCsv writes: the file's bytes, or nothing when the file is to be deleted.
std::optional<std::string> GoodsCsvBytes(const tag_PageLvColumnSet& keys, tag_TbGoods& record);
// WriteGoodsCsv to the record's goods file (its files moved first to its id when they still have
// an old one, FinishPendingMove); false when it has none.
bool SaveGoods(tag_TbGoods& record, const tag_PageLvColumnSet& keys);
// A new record from a goods file (stamp 0, flags 0, no owner); null when the file cannot be read
// or parsed, does not read whole (its last value's closing quote missing, a line cut short, a line
// break after the last line) or lacks the column "nameK" or "valueK".
std::unique_ptr<tag_TbGoods> LoadGoodsCsv(tstring_view path);
// The same from a goods file's bytes; `path` names the file in the log.
std::unique_ptr<tag_TbGoods> ParseGoodsCsv(std::string_view bytes, tstring_view path);

// The description, read from its file on first use: a missing file is no description. It stays
// unloaded (and reads as none) while the record has no file name or the file cannot be read, so a
// later save never writes over a description that was not seen.
const CSharedText& GetGoodsDesc(tag_TbGoods& record);
// When the description is marked changed: writes it, or deletes the file for an empty one, and
// clears the mark once that succeeded. True when nothing was to be done or it succeeded.
bool SaveGoodsDesc(tag_TbGoods& record);
// What SaveGoodsDesc writes: the description's bytes, or nothing when the file is to be deleted.
std::optional<std::string> GoodsDescBytes(const tag_TbGoods& record);

// `text` into `shown` for a page that shows at most `longest` characters.
void TakeDescriptionToShow(DescriptionToShow& shown, tstring_view text, size_t longest);
// The description file into `shown` the same way. The file is read only when its size leaves room
// for a description the page shows: the system code page spends at most four bytes on a character,
// so a larger file is too long unread, and a window asking for it never reads or converts a
// description of megabytes. A missing or unreadable file is no description.
void ReadDescriptionToShow(DescriptionToShow& shown, tstring_view path, size_t longest);

// What a move of a record's files to a new id came to.
enum class GoodsFilesMove {
  kMoved,       // the files (and the picture-index entry) have the new id; also with nothing to move
  kRefused,     // another record of the owner holds the new id, or it is no id: nothing changed
  kNotWritten,  // the disk refused the move (errno tells why): the files keep their old id
};
// Moves the record's picture-index entry and its two files to the new id, replacing files of that
// name. A failed move puts back what was moved. Nothing to do (kMoved) without an owner or an id.
// The files are where `filedId` says when it is set, else under `num_iid`; a move that reaches
// the new id clears `filedId`. The picture-index entry takes the new id also when the disk
// refused the move: the record takes it all the same (SetGoodsField).
//
// With the host's goods keys the goods file lands with its new content: the record as it is, under
// the new id, is first written over its old goods file in one atomic write; then the description
// and the goods file take the new name. A crash in between leaves a goods file that already names
// the new id, which the next start moves on (FinishGoodsFileMove): never the old content under the
// new name, nor two records. The record itself is only read.
GoodsFilesMove RenameGoodsFiles(tag_TbGoods& record, tstring_view newId);
// A record whose files still have an old id (`filedId`) is written under its own id: the move
// above to `num_iid`, with the content. True when the files are under `num_iid` (or there is no
// move to make); errno tells why not.
bool FinishPendingMove(tag_TbGoods& record, const tag_PageLvColumnSet& keys);
// At loading: `record` (with its owner) was read from the goods file "<fileId>.csv". When it names
// another id, a move to that id was cut short: its goods file and description (when the new name
// has none yet) take the record's id. False when a move failed.
bool FinishGoodsFileMove(const tag_TbGoods& record, tstring_view fileId);
// Whether a file name of a Goods folder is a goods file's ("<id>.csv", the extension in any case).
bool IsGoodsFileName(tstring_view name);
// The extension a damaged record's files get when the store sets them aside
// ("<id>.csv.damaged", "<id>.csv (2).damaged"...): no goods file any more, but the pictures such a
// goods file names stay in use.
inline constexpr char16_t kSetAsideExtension[] = u".damaged";
bool IsSetAsideGoodsFileName(tstring_view name);
// Deletes the record's two files (also those under an old id its files still have) and its
// picture-index entry (with the pictures no other record uses), then frees the record. The files
// of a record without owner or id are left alone.
void DeleteGoods(std::unique_ptr<tag_TbGoods> record);
// The same for many records: all their files first (together), then their picture-index entries.
void DeleteGoods(std::vector<std::unique_ptr<tag_TbGoods>> records);
