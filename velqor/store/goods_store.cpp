#include "velqor/store/goods_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/rename_aside.h"
#include "platform/thread_files.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/ordered_work.h"
#include "velqor/foundation/stable_slots.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/upload_merge.h"
#include "velqor/store/upload_states.h"

namespace {

constexpr char16_t kPictureFolder[] = u"__pictures";
// Threads that read goods files besides the loading one.
constexpr unsigned kLoadHelpers = 3;
// The listing hands the helpers the goods files found this many at a time.
constexpr size_t kFilesMadeKnownTogether = 64;
constexpr char16_t kChangedOutside[] = u"当前编辑的数据已被外部修改，暂时无法保存，数据将会重新载入。";

// An entry of a folder's listing.
struct ListedEntry {
  tstring name;
  // A file of data, as the listing tells it (not a folder, link, pipe or device): its reader need
  // not ask what it is before reading it.
  bool plainFile = false;
};

// Hands `visit` the folder's entries that are (or are not) folders, in the order the file system
// lists them; none when the folder cannot be read. `failure` (optional) gets why a folder that is
// there could not be listed (wholly or from some entry on); a missing folder is no failure. Read
// with the C library's listing.
void ForEachEntry(tstring_view folder, bool folders, std::error_code* failure,
                  const std::function<void(ListedEntry&&)>& visit) {
  const std::string native = NativePath(folder);
  DIR* listing = ::opendir(native.c_str());
  if (!listing) {
    if (failure && errno != ENOENT) *failure = std::error_code(errno, std::generic_category());
    return;
  }
  struct Closed {
    DIR* listing;
    ~Closed() { ::closedir(listing); }
  } closed{listing};
  const int fd = ::dirfd(listing);
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (!entry) {
      if (failure && errno != 0) *failure = std::error_code(errno, std::generic_category());
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      // Some file systems do not tell the kind in the listing; a link counts as what it names.
      struct stat st {};
      isFolder = ::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (isFolder != folders) continue;
    visit({platform::Utf8ToUtf16(name), entry->d_type == DT_REG});
  }
}

std::vector<ListedEntry> ListEntries(tstring_view folder, bool folders, std::error_code* failure = nullptr) {
  std::vector<ListedEntry> entries;
  ForEachEntry(folder, folders, failure, [&entries](ListedEntry&& entry) { entries.push_back(std::move(entry)); });
  return entries;
}

bool HasUsableId(const tag_TbGoods& record) { return record.num_iid.size() >= 2; }

// The picture index's check at start-up reads every record, its key and its ids, each elsewhere in
// memory and long out of the cache in a large store: it asks for the memory of the record this
// many ahead while it works on one, so that it does not wait for each in turn.
constexpr size_t kRecordsAhead = 8;

constexpr char16_t kNotWhole[] = u"文件不完整或已损坏";
constexpr char16_t kNoUsableId[] = u"文件中没有可用的宝贝编号";
constexpr char16_t kOutOfMemory[] = u"内存不足";
constexpr char16_t kUnreadableGoodsBox[] =
    u"有 %d 个宝贝文件无法读取，没有载入。这些文件留在原处，未作改动。\r\n%s：%s";
constexpr char16_t kUnreadableFoldersBox[] =
    u"有 %d 个宝贝文件夹无法读取，其中的宝贝没有载入。这些文件夹留在原处，未作改动。\r\n%s：%s";
constexpr char16_t kUnreadableBothBox[] =
    u"有 %d 个宝贝文件夹和 %d 个宝贝文件无法读取，没有载入。它们留在原处，未作改动。\r\n%s：%s";

// A goods file read for loading: its record, or why it gave none.
struct GoodsFileRead {
  std::unique_ptr<tag_TbGoods> record;
  tstring reason;  // empty with a record, and for a file that is gone
  // Without a record: the picture ids its bytes name, or, when its bytes could not be read,
  // that they are unknown.
  PicIdList pictureIds;
  bool picturesUnknown = false;
  // With a record: its key as the picture index looks it up, its picture lists' texts and the
  // ids they name.
  PictureKey key;
  CSharedText itemImgs;
  CSharedText propImgs;
  NamedPictureIds recordPictureIds;
};

NamedPictureIds PictureIdsOfLists(tstring_view itemImgs, tstring_view propImgs) {
  // The ids are found into a buffer of the thread, used again for each record, so that the
  // record's own list is made once, at its size, not grown one id at a time.
  thread_local std::vector<tstring_view> found;
  found.clear();
  AppendGoodsPicIds(itemImgs, propImgs, found);
  NamedPictureIds named;
  named.any = !found.empty();
  named.ids.reserve(found.size());
  for (const tstring_view id : found)
    if (const std::optional<PackedPictureId> packed = PackPictureId(id)) named.ids.push_back(*packed);
  return named;
}

// The goods folder of an account, open for reading its files by name.
class GoodsFolder {
 public:
  explicit GoodsFolder(tstring_view path)
      : path_(path), fd_(::open(NativePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~GoodsFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  GoodsFolder(const GoodsFolder&) = delete;
  GoodsFolder& operator=(const GoodsFolder&) = delete;

  // The file's path, into `path` (which a caller may use again for the next file).
  void PathOf(tstring_view file, tstring& path) const { path.assign(path_).append(u"/").append(file); }
  // The file's bytes into `bytes`; the folder that could not be opened is read by its path.
  bool Read(const ListedEntry& file, std::string& bytes, platform::ReadFailure& why) const {
    if (fd_ < 0) {
      tstring path;
      PathOf(file.name, path);
      return platform::ReadWholeFileAt(AT_FDCWD, NativePath(path).c_str(), bytes, &why);
    }
    // The name in the system's form, in a buffer of the thread used again for each file.
    thread_local std::string name;
    name.clear();
    platform::AppendAsUtf8(file.name, name);
    return file.plainFile ? platform::ReadListedFileAt(fd_, name.c_str(), bytes, &why)
                          : platform::ReadWholeFileAt(fd_, name.c_str(), bytes, &why);
  }

 private:
  const tstring path_;
  const int fd_;
};

GoodsFileRead ReadGoodsFile(const GoodsFolder& folder, const ListedEntry& file) {
  // One buffer a thread for the files' bytes, used again for each file. One grown by a big file
  // is let go.
  constexpr size_t kLargestKept = 64 * 1024;
  thread_local std::string buffer;
  struct BufferKept {
    ~BufferKept() {
      if (buffer.capacity() > kLargestKept) std::string().swap(buffer);
    }
  } kept;
  GoodsFileRead read;
  try {
    platform::ReadFailure why = platform::ReadFailure::kNone;
    errno = 0;
    const std::string* bytes = folder.Read(file, buffer, why) ? &buffer : nullptr;
    if (!bytes) {
      // A file that went away since the folder was listed holds nothing to keep.
      if (why != platform::ReadFailure::kMissing) {
        read.reason = GetSystemErrorText(errno != 0 ? errno : EIO);
        read.picturesUnknown = true;
      }
      return read;
    }
    // The path the parser names in its messages: built, like the bytes, in a buffer of the
    // thread used again for each file.
    thread_local tstring path;
    folder.PathOf(file.name, path);
    read.record = ParseGoodsCsv(*bytes, path);
    if (!read.record) read.reason = kNotWhole;
    else if (!HasUsableId(*read.record)) read.reason = kNoUsableId;
    if (!read.reason.empty()) {
      read.record.reset();
      read.pictureIds = PictureIdsNamedIn(*bytes);
    } else {
      // Read here, beside the parse, rather than by the index's check on the loading thread.
      read.key = PictureKey(read.record->num_iid);
      read.itemImgs = CurrentGoodsListText(*read.record, kFieldItemImgs);
      read.propImgs = CurrentGoodsListText(*read.record, kFieldPropImgs);
      read.recordPictureIds = PictureIdsOfLists(read.itemImgs, read.propImgs);
    }
  } catch (const std::bad_alloc&) {
    read.record.reset();
    read.reason = kOutOfMemory;
    read.picturesUnknown = true;
  }
  return read;
}

// Moves an entry out of a list of owned records; null when the record is not in it.
std::unique_ptr<tag_TbGoods> Unlink(std::vector<std::unique_ptr<tag_TbGoods>>& goods, const tag_TbGoods* record) {
  // Looked for from both ends at once: the list's deletion of many rows goes from its last row to
  // its first, which are the records from the last to the first, while a restore replaces the
  // records in the order they were backed up, which is the list's, and each one replaced goes to
  // the end; either way each is found at once, not after a walk over the whole list.
  size_t front = 0;
  size_t back = goods.size();
  size_t found = goods.size();
  while (front < back) {
    if (goods[--back].get() == record) {
      found = back;
      break;
    }
    if (front < back && goods[front].get() == record) {
      found = front;
      break;
    }
    ++front;
  }
  if (found == goods.size()) return nullptr;
  std::unique_ptr<tag_TbGoods> taken = std::move(goods[found]);
  goods.erase(goods.begin() + static_cast<std::ptrdiff_t>(found));
  return taken;
}

// The id the account's record of `id` has now: a local id followed to the marketplace id it
// took. The goods lock is held.
int64_t CurrentGoodsNumber(const tag_TbUser& account, int64_t id) {
  // Ids move once, from a local one to the marketplace's; the bound only guards the walk.
  for (int hops = 0; hops < 4; ++hops) {
    const auto moved = account.movedIds.find(id);
    if (moved == account.movedIds.end()) break;
    // A record that still has the id is the one meant: the pair is kept before the record takes
    // its item's id, and a kill in between leaves the record under the local id for its next
    // upload to move.
    if (FindGoodsLocked(account, id)) break;
    id = moved->second;
  }
  return id;
}

}  // namespace

void CountGoodsIn(const tag_TbGoods& record, tag_TbUser& account) {
  if (IsCountedState(record.uploadState)) CountGoods(record, account, +1);
}
void CountGoodsOut(const tag_TbGoods& record, tag_TbUser& account) {
  if (IsCountedState(record.uploadState)) CountGoods(record, account, -1);
}

bool IsCountedState(int32_t state) { return state >= 1 && state <= 8; }

void CountGoods(const tag_TbGoods& record, tag_TbUser& account, int delta) {
  account.localCount += delta;
  if (record.s_flags & kGoodsOnMarketplace) {
    if (platform::EqualsNoCaseAscii(record.approve_status, u"onsale")) account.onSaleCount += delta;
    else if (platform::EqualsNoCaseAscii(record.approve_status, u"instock")) account.inStockCount += delta;
  }
  if (record.uploadState == 2 || record.uploadState == 7) account.waitingCount += delta;
  if (record.uploadState == 3 || record.uploadState == 8) account.failedCount += delta;
  if ((record.s_flags & (kGoodsAddSent | kGoodsOnMarketplace)) == kGoodsAddSent) account.markedCount += delta;
}

IStoreView* CGoodsStore::RowView() const { return loading_.load() ? nullptr : accounts_.View(); }

int CGoodsStore::InitializeStore(IWait* progress) {
  int loaded = 0;
  const tstring data = DataFolder();
  if (data.empty()) return 0;
  {
    std::lock_guard<std::mutex> lock(unreadableLock_);
    unreadable_.clear();
    unloadedPictureIds_.clear();
    unloadedPicturesUnknown_ = false;
  }
  std::error_code listFailure;
  std::vector<ListedEntry> folders = ListEntries(data, true, &listFailure);
  if (listFailure) {
    NoteUnreadable({data, {}, {}, GetSystemErrorText(listFailure.value())});
    NoteUnloadedPictures({}, true);
  }
  std::erase_if(folders, [](const ListedEntry& folder) { return folder.name == kPictureFolder; });
  IWait2* detail = progress ? progress->GetWait2() : nullptr;
  if (detail) progress->SetRange(0, int(folders.size()), true);

  loadedPictures_.clear();
  loading_.store(true);
  for (size_t i = 0; i < folders.size(); ++i) {
    if (detail) {
      progress->SetPos(int(i + 1));
      progress->SetText(folders[i].name);
    }
    const std::optional<tstring> folder = platform::JoinPath(data, folders[i].name);
    if (!folder) continue;  // a name no account can have
    if (tag_TbUser* account = LoadUserGoods(*folder, progress, folders[i].name)) {
      std::lock_guard<std::mutex> lock(account->goodsLock);
      loaded += int(account->goods.size());
    }
  }
  loading_.store(false);
  RebuildPictureIndex();
  loadedPictures_.clear();

  // The current account's folder showed its counts as it loaded; without a current account the
  // list shows no goods, and the panes show zeros.
  accounts_.ShowGoodsCounts(accounts_.Current());
  if (IStoreView* view = accounts_.View()) view->ShowListType();
  return loaded;
}

void CGoodsStore::RebuildPictureIndex() {
  // The records' keys and picture lists, held (not copied) under each account's goods lock; the
  // index reads them afterwards under its own lock, which is never taken before a goods lock.
  // A record the store loaded whose lists are still the texts its reader read takes the ids read
  // then (`loaded`), and its lists are not held: told apart by where their texts are, they are
  // not copied, which for a large store would touch every text's memory once more. So with its
  // key: one still the text read is taken as its reader looked it up. The index may take the
  // keys and the ids: they are let go after the check.
  struct RecordLists {
    PictureKey key;
    CSharedText itemImgs;
    CSharedText propImgs;
    NamedPictureIds* loaded = nullptr;
  };
  std::vector<RecordLists> lists;
  // Room for the loaded records at once: made account by account, the room for a second account's
  // records moved all of the first one's.
  lists.reserve(loadedPictures_.size());
  size_t next = 0;  // the loaded record expected next: an account's records are in the order loaded
  for (tag_TbUser* account : accounts_.Users()) {
    std::lock_guard<std::mutex> lock(account->goodsLock);
    lists.reserve(lists.size() + account->goods.size());
    const auto isNext = [this, &next](const tag_TbGoods* record) {
      return next < loadedPictures_.size() && loadedPictures_[next].record == record;
    };
    if (!account->goods.empty() && !isNext(account->goods.front().get())) {
      const tag_TbGoods* first = account->goods.front().get();
      next = 0;
      while (next < loadedPictures_.size() && loadedPictures_[next].record != first) ++next;
    }
    // The records a few ahead are asked for early (kRecordsAhead).
    const std::vector<std::unique_ptr<tag_TbGoods>>& goodsList = account->goods;
    for (size_t i = 0; i < goodsList.size(); ++i) {
      if (i + kRecordsAhead < goodsList.size()) {
        const tag_TbGoods& ahead = *goodsList[i + kRecordsAhead];
        __builtin_prefetch(&ahead.flags);
        __builtin_prefetch(&ahead.num_iid);
        __builtin_prefetch(&ahead.item_imgs);
      }
      const std::unique_ptr<tag_TbGoods>& goods = goodsList[i];
      if (isNext(goods.get())) {
        LoadedPictures& loaded = loadedPictures_[next++];
        if (GoodsListTextIs(*goods, kFieldItemImgs, loaded.itemImgs) &&
            GoodsListTextIs(*goods, kFieldPropImgs, loaded.propImgs)) {
          PictureKey key = goods->num_iid.data() == loaded.key.text.data() ? std::move(loaded.key)
                                                                            : PictureKey(goods->num_iid);
          lists.push_back(RecordLists{std::move(key), {}, {}, &loaded.ids});
          continue;
        }
      }
      lists.push_back(RecordLists{PictureKey(goods->num_iid), CurrentGoodsListText(*goods, kFieldItemImgs),
                                  CurrentGoodsListText(*goods, kFieldPropImgs)});
    }
  }
  PicIdList kept;
  bool allKnown = true;
  {
    std::lock_guard<std::mutex> lock(unreadableLock_);
    kept = unloadedPictureIds_;
    allKnown = !unloadedPicturesUnknown_;
  }
  const bool wasCut = pictures_.NeedsRebuild();
  int withPictures = 0;
  pictures_.RebuildFrom(
      [&](const CPictureStore::PicGoodsVisit& visit) {
        NamedPictureIds read;
        for (size_t i = 0; i < lists.size(); ++i) {
          if (i + kRecordsAhead < lists.size()) {
            const RecordLists& ahead = lists[i + kRecordsAhead];
            __builtin_prefetch(ahead.key.text.data());
            if (ahead.loaded) __builtin_prefetch(ahead.loaded->ids.data());
          }
          RecordLists& record = lists[i];
          if (!record.loaded) read = PictureIdsOfLists(record.itemImgs, record.propImgs);
          NamedPictureIds& named = record.loaded ? *record.loaded : read;
          if (!named.any) continue;
          ++withPictures;
          visit(record.key, named.ids);
        }
      },
      lists.size(), kept, allKnown);
  // A goods file that could not be read at all may use any picture: until it reads, nothing is
  // deleted.
  if (wasCut || !allKnown)
    WriteLog(u"图片索引%s已按%d个宝贝记录核对%s", wasCut ? u"文件不完整，" : u"", withPictures,
             allKnown ? u"" : u"（有宝贝文件无法读取，暂不删除图片）");
}

tag_TbUser* CGoodsStore::LoadUserGoods(tstring_view folder, IWait* progress, tstring_view name) {
  const tstring goodsFolder = tstring(folder) + u"/Goods";
  // A few helper threads read and parse the files ahead; the records enter the store here, one
  // after the other in the order of the files.
  // The readers keep the texts they found (goods share most of theirs) until they end; this thread,
  // which reads what no helper took, lets go of them once the folder is read.
  struct FoundTextsKept {
    ~FoundTextsKept() { CSharedText::LetGoOfFoundTexts(); }
  } foundTextsKept;
  const GoodsFolder reader(goodsFolder);
  // The helpers read the first files while this thread still lists the folder: listing a folder of
  // many thousand files takes as long as reading a few thousand of them.
  CStableSlots<ListedEntry> files;
  CStableSlots<GoodsFileRead> parsed;
  // The helpers only open, read and close goods files, each within its piece, and end with the
  // folder: each takes a table of open files of its own, so that their opens and closes do not all
  // wait on the process's one table (a tenth of the load's time with two processors).
  COrderedWork reading(
      [&](size_t i) {
        CSharedText::KeepFoundTexts();
        parsed[i] = ReadGoodsFile(reader, files[i]);
      },
      kLoadHelpers, [] { platform::TakeOwnFileTable(); });
  // The files of damaged records set aside in an earlier run are no goods files, but the pictures
  // they name stay in use.
  std::vector<tstring> setAside;
  std::error_code listFailure;
  ForEachEntry(goodsFolder, false, &listFailure, [&](ListedEntry&& file) {
    if (IsSetAsideGoodsFileName(file.name)) setAside.push_back(file.name);
    if (!IsGoodsFileName(file.name)) return;
    files.push_back(std::move(file));
    parsed.GrowTo(files.size());
    if (files.size() % kFilesMadeKnownTogether == 0) reading.MakeKnown(files.size());
  });
  reading.MakeKnown(files.size());
  reading.AllKnown();
  if (listFailure) {
    NoteUnreadable({goodsFolder, tstring(name), {}, GetSystemErrorText(listFailure.value())});
    NoteUnloadedPictures({}, true);
  }
  for (const tstring& file : setAside) {
    const std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(goodsFolder + u"/" + file));
    NoteUnloadedPictures(bytes ? PictureIdsNamedIn(*bytes) : PicIdList(), !bytes);
  }
  IWait2* detail = progress ? progress->GetWait2() : nullptr;
  if (detail) detail->SetRange2(0, int(files.size()), true);
  else if (progress) progress->SetRange(0, int(files.size()), true);

  tag_TbUser* account = nullptr;
  for (size_t i = 0; i < files.size(); ++i) {
    const int position = int(i + 1);
    if (detail) detail->SetPos2(position);
    else if (progress) progress->SetPos(position);
    reading.WaitFor(i);
    // The file's name is taken from its slot, which no helper reads any more, and let go with this
    // file, while it is at hand and the helpers still read, not with the folder's other names
    // after its last file.
    const tstring file = std::move(files[i].name);
    std::unique_ptr<tag_TbGoods> record = std::move(parsed[i].record);
    // A file that gives no record is kept as it is and noted, so that the start-up can say so and
    // nothing is deleted on the belief that no record uses it.
    if (!record) {
      if (!parsed[i].reason.empty())
        NoteUnreadable({goodsFolder + u"/" + file, tstring(name), file, std::move(parsed[i].reason)});
      NoteUnloadedPictures(parsed[i].pictureIds, parsed[i].picturesUnknown);
      continue;
    }
    if (!account) {
      account = accounts_.FindOrAddUser(name);
      if (!account) return nullptr;  // the folder's name cannot be an account's
    }
    record->owner = account->name;
    // A goods file that names another id than its own was being moved to that id. Where the move
    // cannot end (another record's file holds that name), the record is not loaded: each of its
    // saves would write over the other record.
    if (!FinishGoodsFileMove(*record, tstring_view(file).substr(0, file.size() - 4))) {
      NoteUnreadable({goodsFolder + u"/" + file, tstring(name), file,
                      platform::Format(u"文件中的宝贝编号%s已有另一个宝贝文件", record->num_iid)});
      NoteUnloadedPictures(PeekGoodsPicIds(*record), false);
      continue;
    }
    if (detail) detail->SetDetailText(record->title);
    else if (progress) progress->SetText(record->title);
    CountGoodsIn(*record, *account);
    tag_TbGoods* added = AddUserGoods(account, std::move(record), false);
    CUploadQueue::RequeueLoadedUpload(*account, added);
    if (added && loading_.load())
      loadedPictures_.push_back({added, std::move(parsed[i].key), std::move(parsed[i].itemImgs),
                                 std::move(parsed[i].propImgs), std::move(parsed[i].recordPictureIds)});
  }
  if (!account && CNewItemWay::HasIdTables(folder)) account = accounts_.FindOrAddUser(name);
  if (account) CNewItemWay::LoadIdTables(*account, folder);
  // Once per folder, not per record: the counters reach the window through its queue, and a
  // store of many records would flood it.
  if (account) accounts_.ShowGoodsCounts(account);
  return account;
}

tag_TbGoods* CGoodsStore::AddUserGoods(tag_TbUser* account, std::unique_ptr<tag_TbGoods> record, bool save) {
  if (!account || !record || !HasUsableId(*record)) return nullptr;
  if (record->owner.empty()) record->owner = account->name;
  if (save) SaveGoodsNow({record.get()}, Tell::kFirstFailure);
  tag_TbGoods* added = record.get();
  {
    std::lock_guard<std::mutex> lock(account->goodsLock);
    account->goods.push_back(std::move(record));
  }
  if (IStoreView* view = RowView()) view->AddGoodsRow(added);
  return added;
}

tag_TbGoods* CGoodsStore::StoreGoods(tag_TbGoods* old, std::unique_ptr<tag_TbGoods> record) {
  return StoreGoods(old, std::move(record), Tell::kFirstFailure);
}

tag_TbGoods* CGoodsStore::StoreGoods(tag_TbGoods* old, std::unique_ptr<tag_TbGoods> record, Tell tell, bool* written,
                                      GoodsWriteFailures* failures) {
  if (written) *written = false;
  tag_TbUser* account = accounts_.Current();
  if (!account || !record || !HasUsableId(*record)) return nullptr;
  tag_TbGoods* stored = record.get();
  std::unique_ptr<tag_TbGoods> replaced;
  // A goods file of this id that could not be read is moved aside before the record's own file
  // is written over it.
  SetUnreadableGoodsAside(account->name, stored->num_iid);
  // While the replaced record is being uploaded, its end merges what it learned into the record
  // and writes it. Nobody waits for the upload; the record's writes go in order with the
  // upload's own (the move of its files to the item's id above all).
  std::unique_lock<std::mutex> uploadFiles(uploadFilesLock_);
  bool uploading = false;
  PicIdList oldPictures, newPictures;
  tstring leftId;  // the local id a record saved from an old copy named
  {
    std::lock_guard<std::mutex> lock(account->goodsLock);
    std::lock_guard<std::mutex> queueLock(account->queueLock);
    if (old) replaced = Unlink(account->goods, old);
    if (replaced) ForgetHandedOver(replaced.get());
    stored->owner = account->name;
    CUploadEntryList& queue = account->uploadQueue;
    if (replaced) {
      // Saved from a copy made before an upload created the replaced record's item: it changes
      // that item, and its files are the item's.
      if (stored->numIidNumber != replaced->numIidNumber && (replaced->s_flags & kGoodsOnMarketplace) &&
          CurrentGoodsNumber(*account, stored->numIidNumber) == replaced->numIidNumber) {
        leftId = stored->num_iid;
        MergeCreatedItemInto(*stored, *replaced);
      }
      // An add that was sent and never answered may have made the item: the next upload looks.
      if ((replaced->s_flags & kGoodsAddSent) && !(stored->s_flags & kGoodsOnMarketplace))
        stored->s_flags |= kGoodsAddSent;
      // The files are the replaced record's: a move to its id that they still wait for is the
      // replacement's to make.
      if (stored->filedId.empty() && platform::EqualsNoCaseAscii(stored->num_iid, replaced->num_iid))
        stored->filedId = replaced->filedId;
      const auto entry = queue.Find(replaced.get());
      if (entry != queue.end() && (*entry)->busy) {
        ++(*entry)->replaced;
        uploading = true;
      }
      // The entry follows the record that took the replaced one's place, unless that record no
      // longer wants it: the shop's item downloaded over a record waiting for upload is in step
      // with the shop, and uploading it would only send the item back as it is.
      queue.Retarget(replaced.get(), stored);
      CUploadQueue::DropUnwantedEntryLocked(queue, *stored);
      // The replacement may differ in state, marketplace flag or status: counted afresh, together
      // with the change of the list, so that an upload ending meanwhile counts it right.
      CountGoodsOut(*replaced, *account);
      oldPictures = GetGoodsPicIds(*replaced);
      newPictures = GetGoodsPicIds(*stored);
    }
    CountGoodsIn(*stored, *account);
    account->goods.push_back(std::move(record));
    // Kept off the upload step until its files are written.
    if (!uploading) queue.Hold(stored);
  }
  // Pictures the form entered under the local id it saved from are the item's now.
  if (!leftId.empty()) pictures_.MergeGoods(leftId, stored->num_iid);
  if (IStoreView* view = RowView()) {
    // Under the goods lock: the end of an upload changes the record under it.
    std::lock_guard<std::mutex> lock(account->goodsLock);
    if (!replaced || !view->ReplaceGoodsRow(replaced.get(), stored)) view->AddGoodsRow(stored);
  }
  GoodsWriteFailures unwritten;
  {
    // Written at once, also while the record is uploaded: a kill right after the save keeps it.
    std::lock_guard<std::mutex> lock(account->goodsLock);
    int error = 0;
    if (SaveGoodsFiles(*stored, &error)) {
      if (written) *written = true;
    } else {
      unwritten.Add(*stored, error);
      if (failures) failures->Add(*stored, error);
    }
  }
  uploadFiles.unlock();
  if (!uploading) {
    // A record waiting for upload always has its queue entry, whoever stored it (a restore, an
    // import); one it already has is not doubled.
    CUploadQueue::RequeueLoadedUpload(*account, stored);
    std::lock_guard<std::mutex> queueLock(account->queueLock);
    account->uploadQueue.Release(stored);
  }
  if (replaced) pictures_.DeleteDroppedPictures(oldPictures, newPictures);
  accounts_.ShowGoodsCounts(account);
  replaced.reset();
  // Told once the replacement is whole: the box's event loop may run anything meanwhile.
  TellUnwritten(unwritten, tell);
  return stored;
}

int CGoodsStore::RemoveGoods(tag_TbUser* account, tag_TbGoods* record, bool show) {
  std::unique_ptr<tag_TbGoods> removed = TakeOutGoods(account, record);
  if (!removed) return 0;
  if (show && IsCountedState(removed->uploadState)) accounts_.ShowGoodsCounts(account);
  KeepDeletedItems(*account, {&removed, 1});
  DeleteGoods(std::move(removed));
  return 1;
}

void CGoodsStore::KeepDeletedItems(tag_TbUser& account, std::span<const std::unique_ptr<tag_TbGoods>> removed) {
  std::vector<int64_t> items;
  for (const std::unique_ptr<tag_TbGoods>& record : removed)
    if (record->s_flags & kGoodsOnMarketplace) items.push_back(record->numIidNumber);
  if (!items.empty()) newItems_.KeepDeletedItems(account, items);
}

std::vector<tag_TbGoods*> CGoodsStore::RemoveManyGoods(tag_TbUser* account, std::span<tag_TbGoods* const> records,
                                                       bool show) {
  std::vector<tag_TbGoods*> notTheAccounts;
  std::vector<std::unique_ptr<tag_TbGoods>> removed;
  removed.reserve(records.size());
  for (tag_TbGoods* record : records) {
    if (std::unique_ptr<tag_TbGoods> taken = TakeOutGoods(account, record)) removed.push_back(std::move(taken));
    else notTheAccounts.push_back(record);
  }
  if (show && !removed.empty()) accounts_.ShowGoodsCounts(account);
  if (!removed.empty()) KeepDeletedItems(*account, removed);
  DeleteGoods(std::move(removed));
  return notTheAccounts;
}

std::unique_ptr<tag_TbGoods> CGoodsStore::TakeOutGoods(tag_TbUser* account, tag_TbGoods* record) {
  if (!account || !record) return nullptr;
  std::unique_ptr<tag_TbGoods> removed;
  {
    // Waits only for a write of the upload in flight (its files move), never for the marketplace.
    std::lock_guard<std::mutex> files(uploadFilesLock_);
    std::lock_guard<std::mutex> lock(account->goodsLock);
    std::lock_guard<std::mutex> queueLock(account->queueLock);
    removed = Unlink(account->goods, record);
    if (!removed) return nullptr;
    ForgetHandedOver(removed.get());
    CUploadEntryList& queue = account->uploadQueue;
    const auto entry = queue.Find(removed.get());
    if (entry != queue.end() && (*entry)->busy) {
      // The upload runs on without the record: it sends no add from now on, writes nothing and
      // ends by itself. When it made the item, before the deletion or after it, its end tells
      // the seller so on the status line.
      (*entry)->cancelled = 1;
      queue.Orphan(entry);
    } else {
      queue.Retarget(removed.get(), nullptr);
    }
  }
  IStoreView* view = accounts_.View();
  if (view && view->EditorHoldsGoods(removed->numIidNumber)) {
    if (IPrompt* prompt = prompt_.load()) prompt->MessageBox(kChangedOutside, u"提示", kMbOk | kMbIconInformation);
    view->CancelEdit();
  }
  if (IsCountedState(removed->uploadState)) CountGoods(*removed, *account, -1);
  // No row may keep pointing at a freed record.
  if (IStoreView* rows = RowView()) rows->RemoveGoodsRow(removed.get());
  return removed;
}

std::unique_ptr<tag_TbGoods> CGoodsStore::CopyUserGoods(tag_TbUser* account, int64_t id, tag_TbGoods** live) {
  if (live) *live = nullptr;
  if (!account || id == 0) return nullptr;
  std::lock_guard<std::mutex> lock(account->goodsLock);
  const int64_t now = CurrentGoodsNumber(*account, id);
  for (const std::unique_ptr<tag_TbGoods>& goods : account->goods) {
    if (goods->numIidNumber != now) continue;
    std::unique_ptr<tag_TbGoods> copy = CopyToHandOut(*account, *goods);
    if (copy && live) *live = goods.get();
    return copy;
  }
  return nullptr;
}

std::unique_ptr<tag_TbGoods> CGoodsStore::CopyUserGoods(tag_TbUser* account, const tag_TbGoods* record) {
  if (!account || !record) return nullptr;
  std::lock_guard<std::mutex> lock(account->goodsLock);
  return ListsGoodsLocked(*account, record) ? CopyToHandOut(*account, *record) : nullptr;
}

DescriptionToShow CGoodsStore::DescriptionForPage(tag_TbUser* account, const tag_TbGoods* record, size_t longest) {
  DescriptionToShow shown;
  if (!account || !record) return shown;
  std::optional<tstring> path;
  try {
    std::lock_guard<std::mutex> lock(account->goodsLock);
    if (!ListsGoodsLocked(*account, record)) return shown;
    shown.id = record->numIidNumber;
    // As CopyToHandOut: the record's own text, else the one its upload read, else the file.
    if (!record->desc.empty()) {
      TakeDescriptionToShow(shown, record->desc, longest);
      return shown;
    }
    const std::shared_ptr<const tag_TbGoods> taken = TakenByUpload(*account, *record);
    if (taken && !(record->flags & kGoodsDescLoaded) && !taken->desc.empty()) {
      TakeDescriptionToShow(shown, taken->desc, longest);
      return shown;
    }
    path = GoodsDescPath(*record);
  } catch (const std::bad_alloc&) {
    shown.html.clear();
    return shown;
  }
  if (path) ReadDescriptionToShow(shown, *path, longest);
  return shown;
}

std::shared_ptr<const tag_TbGoods> CGoodsStore::TakenByUpload(tag_TbUser& account, const tag_TbGoods& record) {
  std::lock_guard<std::mutex> queueLock(account.queueLock);
  const auto entry = account.uploadQueue.Find(&record);
  return entry != account.uploadQueue.end() && (*entry)->busy ? (*entry)->taken : nullptr;
}

std::unique_ptr<tag_TbGoods> CGoodsStore::CopyToHandOut(tag_TbUser& account, const tag_TbGoods& record) {
  const std::shared_ptr<const tag_TbGoods> taken = TakenByUpload(account, record);
  // A record being uploaded is copied as it is now (with the id the add gave it, which its files
  // have), with the description its upload read where it has not read its own: the copy must not
  // read the files, which the upload moves.
  std::unique_ptr<tag_TbGoods> copy = CopyGoods(record);
  if (!copy) return nullptr;
  try {
    copy->failed_reason = record.failed_reason;
    if (taken && !(copy->flags & kGoodsDescLoaded) && !(record.flags & kGoodsDescLoaded) && !taken->desc.empty()) {
      copy->desc = taken->desc;
      copy->flags |= kGoodsDescLoaded | kGoodsDescChanged;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return copy;
}

tag_TbGoods* FindGoodsLocked(const tag_TbUser& account, int64_t id, size_t place) {
  if (place < account.goods.size() && account.goods[place]->numIidNumber == id) return account.goods[place].get();
  for (const std::unique_ptr<tag_TbGoods>& goods : account.goods)
    if (goods->numIidNumber == id) return goods.get();
  return nullptr;
}

bool ListsGoodsLocked(const tag_TbUser& account, const tag_TbGoods* record) {
  return std::any_of(account.goods.begin(), account.goods.end(),
                     [record](const std::unique_ptr<tag_TbGoods>& goods) { return goods.get() == record; });
}

bool ShowsShopListing(const tag_TbGoods& record, bool onSale) {
  return platform::EqualsNoCaseAscii(record.approve_status, onSale ? u"onsale" : u"instock") &&
         record.uploadState != (onSale ? kUploadInStock : kUploadInStep);
}

tag_TbGoods* CGoodsStore::FindUserGoods(tag_TbUser* account, int64_t id) {
  if (!account) return nullptr;
  std::lock_guard<std::mutex> lock(account->goodsLock);
  return FindGoodsLocked(*account, id);
}

void SetApproveStatusCounted(tag_TbGoods& record, tstring_view status, tag_TbUser* account) {
  if (account) CountGoodsOut(record, *account);
  record.approve_status = status;
  if (account) CountGoodsIn(record, *account);
}

void CGoodsStore::SetApproveStatus(tag_TbGoods& record, tstring_view status) {
  tag_TbUser* account = accounts_.Current();
  if (!account) return;
  SetApproveStatusCounted(record, status, account);
  StampGoods(record);
  accounts_.ShowGoodsCounts(account);
}

void CGoodsStore::SetShopListingState(tag_TbUser& account, tag_TbGoods& record, bool onSale) {
  {
    std::lock_guard<std::mutex> queueLock(account.queueLock);
    CountGoodsOut(record, account);
    record.approve_status = onSale ? u"onsale" : u"instock";
    // The upload's end or the job decides the state of a record in their hands.
    CUploadEntryList& queue = account.uploadQueue;
    if (!queue.InOtherHands(&record)) {
      record.uploadState = StateForShopListing(record.uploadState, onSale);
      CUploadQueue::DropUnwantedEntryLocked(queue, record);
    }
    CountGoodsIn(record, account);
  }
  StampGoods(record);
  accounts_.ShowGoodsCounts(&account);
}

void CGoodsStore::SetGoodsOnsale(tag_TbGoods& record) {
  if (tag_TbUser* account = accounts_.Current()) SetShopListingState(*account, record, true);
}
void CGoodsStore::SetGoodsInstock(tag_TbGoods& record) {
  if (tag_TbUser* account = accounts_.Current()) SetShopListingState(*account, record, false);
}

void CGoodsStore::SetItemListingState(tag_TbUser& account, int64_t numIid, bool onSale, tstring_view listTime,
                                      tstring_view delistTime) {
  std::lock_guard<std::mutex> lock(account.goodsLock);
  tag_TbGoods* record = FindGoodsLocked(account, numIid);
  if (!record || !(record->s_flags & kGoodsOnMarketplace)) return;
  const bool stateShown = ShowsShopListing(*record, onSale);
  const bool newTimes = (!listTime.empty() && record->list_time != listTime) ||
                        (!delistTime.empty() && record->delist_time != delistTime);
  if (stateShown && !newTimes) return;
  if (!listTime.empty()) SetGoodsField(kFieldListTime, listTime, *record);
  if (!delistTime.empty()) SetGoodsField(kFieldDelistTime, delistTime, *record);
  if (stateShown) StampGoods(*record);
  else SetShopListingState(account, *record, onSale);
  if (IStoreView* view = RowView()) view->UpdateGoodsRow(record);
}
void CGoodsStore::ClearGoodsApprove(tag_TbGoods& record) { SetApproveStatus(record, u""); }

void CGoodsStore::DropReplacedPictures(tag_TbGoods& record, tag_TbGoods& old) {
  pictures_.DeleteDroppedPictures(GetGoodsPicIds(old), GetGoodsPicIds(record));
}

bool CGoodsStore::LeftGoodsNumber(tag_TbUser& account, int64_t id) {
  std::lock_guard<std::mutex> lock(account.goodsLock);
  return account.movedIds.contains(id);
}

void CGoodsStore::AccountGoods::CountNewGoods(const tag_TbGoods& record) {
  CountGoodsIn(record, account_);
  store_.accounts_.ShowGoodsCounts(&account_);
}

void CGoodsStore::NoteUnreadable(UnreadableGoods entry) {
  WriteLogLevel(1, u"goods %s could not be read: %s", entry.path, entry.reason);
  std::lock_guard<std::mutex> lock(unreadableLock_);
  for (const UnreadableGoods& known : unreadable_)
    if (known.path == entry.path) return;
  unreadable_.push_back(std::move(entry));
}

void CGoodsStore::NoteUnloadedPictures(const PicIdList& ids, bool unknown) {
  std::lock_guard<std::mutex> lock(unreadableLock_);
  unloadedPictureIds_.insert(unloadedPictureIds_.end(), ids.begin(), ids.end());
  if (unknown) unloadedPicturesUnknown_ = true;
}

int CGoodsStore::UnreadableGoodsCount() const {
  std::lock_guard<std::mutex> lock(unreadableLock_);
  return int(unreadable_.size());
}

std::vector<tstring> CGoodsStore::UnreadableGoodsPaths() const {
  std::lock_guard<std::mutex> lock(unreadableLock_);
  std::vector<tstring> paths;
  for (const UnreadableGoods& entry : unreadable_) paths.push_back(entry.path);
  return paths;
}

tstring CGoodsStore::UnreadableGoodsMessage() const {
  std::lock_guard<std::mutex> lock(unreadableLock_);
  if (unreadable_.empty()) return {};
  // A folder that could not be listed is named first: it may hold any number of goods.
  const auto isFolder = [](const UnreadableGoods& entry) { return entry.fileName.empty(); };
  const int folders = int(std::count_if(unreadable_.begin(), unreadable_.end(), isFolder));
  const int files = int(unreadable_.size()) - folders;
  const auto folder = std::find_if(unreadable_.begin(), unreadable_.end(), isFolder);
  const UnreadableGoods& first = folder != unreadable_.end() ? *folder : unreadable_.front();
  if (folders == 0) return platform::Format(kUnreadableGoodsBox, files, first.path, first.reason);
  if (files == 0) return platform::Format(kUnreadableFoldersBox, folders, first.path, first.reason);
  return platform::Format(kUnreadableBothBox, folders, files, first.path, first.reason);
}

void CGoodsStore::SetUnreadableGoodsAside(tstring_view account, tstring_view id) {
  if (id.empty()) return;
  const tstring fileName = tstring(id) + u".csv";
  std::lock_guard<std::mutex> lock(unreadableLock_);
  for (UnreadableGoods& entry : unreadable_) {
    if (!platform::EqualsNoCaseAscii(entry.account, account) || !platform::EqualsNoCaseAscii(entry.fileName, fileName))
      continue;
    const std::string native = NativePath(entry.path);
    writer_.Forget({native});
    const std::string extension = NativePath(kSetAsideExtension);
    // Named so that it is no goods file any more: the next start neither reads nor counts it.
    if (const std::optional<std::string> moved = platform::RenameAside(native, native, extension)) {
      entry.path = platform::Utf8ToUtf16(*moved);
      entry.fileName = entry.path.substr(entry.path.rfind(u'/') + 1);
      WriteLogLevel(1, u"goods file that could not be read kept as %s", entry.path);
    } else {
      const int error = errno;
      WriteLogLevel(1, u"goods file %s that could not be read could not be kept aside: %s", entry.path,
                    GetSystemErrorLogText(error));
    }
    // Its description goes with it: the new record's would be written over it.
    if (const std::optional<tstring> desc = GoodsDescPathFor(entry.account, id)) {
      const std::string nativeDesc = NativePath(*desc);
      writer_.Forget({nativeDesc});
      if (const std::optional<std::string> moved = platform::RenameAside(nativeDesc, nativeDesc, extension))
        WriteLogLevel(1, u"its description kept as %s", platform::Utf8ToUtf16(*moved));
      else if (const int error = errno; error != ENOENT)
        WriteLogLevel(1, u"its description %s could not be kept aside: %s", *desc, GetSystemErrorLogText(error));
    }
    return;
  }
}

bool CGoodsStore::HoldsUnreadableGoods(tstring_view account, tstring_view id) const {
  if (id.empty()) return false;
  const tstring fileName = tstring(id) + u".csv";
  std::lock_guard<std::mutex> lock(unreadableLock_);
  return std::any_of(unreadable_.begin(), unreadable_.end(), [&](const UnreadableGoods& entry) {
    return platform::EqualsNoCaseAscii(entry.account, account) && platform::EqualsNoCaseAscii(entry.fileName, fileName);
  });
}

bool CGoodsStore::HoldsUnreadableGoods(tstring_view account, int64_t id) const {
  return HoldsUnreadableGoods(account, platform::Utf8ToUtf16(std::to_string(id)));
}

bool CGoodsStore::IsGoodsIdTaken(const tag_TbGoods& record, tstring_view id) {
  // Moving the record's files to that id would replace a goods file that could not be read.
  if (HoldsUnreadableGoods(record.owner, id)) return true;
  tag_TbUser* account = accounts_.FindTbUser(record.owner);
  if (!account) return false;
  std::lock_guard<std::mutex> lock(account->goodsLock);
  return std::any_of(account->goods.begin(), account->goods.end(), [&](const std::unique_ptr<tag_TbGoods>& goods) {
    return goods.get() != &record && platform::EqualsNoCaseAscii(goods->num_iid, id);
  });
}

void CGoodsStore::RenamePictureGoods(tstring_view oldKey, tstring_view newKey) { pictures_.RenameGoods(oldKey, newKey); }
void CGoodsStore::RemovePictureGoods(std::span<const tstring_view> keys) { pictures_.RemoveGoods(keys); }
void CGoodsStore::AddPictureGoods(tstring_view key, tstring_view pictureId) { pictures_.AddPicture(key, pictureId); }
