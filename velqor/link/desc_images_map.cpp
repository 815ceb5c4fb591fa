/*
 * Keeps one account's record of moved pictures in memory, with one entry per foreign folder.
 * LoadDescImageIndex reads the account's map files, FindPicture and AddPicture work on the entries
 * under the lock, and SaveLocked writes them back. Folders whose files could not be read are never
 * written. CloseLocked saves before it forgets, so loading another account or freeing the map
 * writes out what was added first. The file helpers turn rows into tag_GoodsDescImageContent and
 * back.
 */
#include "velqor/link/desc_images_map.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "velqor/foundation/csv.h"
#include "velqor/foundation/folders.h"
#include "velqor/link/desc_images_address.h"

namespace {

constexpr char16_t kMapFileSuffix[] = u"_imgidx.csv";
constexpr int kColumns = 6;
constexpr const char16_t* kColumnNames[kColumns] = {u"imgsrcurl", u"userid",    u"imgsrcfilename",
                                                    u"newimgsrc", u"localfile", u"filemd5"};

// Folder 12345 gives "12345_imgidx.csv".
tstring MapFileName(int64_t folder) { return platform::Format(u"%d", folder) + kMapFileSuffix; }

// The folder number a map file's name stands for: "<number>_imgidx.csv" exactly as the map
// writes it, so that no two files can stand for one folder.
std::optional<int64_t> FolderOfMapFile(tstring_view name) {
  const tstring_view suffix(kMapFileSuffix);
  // The name must be longer than the suffix, so "_imgidx.csv" alone stands for no folder.
  if (name.size() <= suffix.size() || !name.ends_with(suffix)) return std::nullopt;
  const std::optional<int64_t> folder = LeadingDecimal(name);
  // The round trip refuses names such as "0012_imgidx.csv" or "12a_imgidx.csv": LeadingDecimal
  // gives 12, which writes back as "12_imgidx.csv". Numbers too large for 63 bits are refused as
  // well.
  if (!folder || MapFileName(*folder) != name) return std::nullopt;
  return folder;
}

std::optional<tstring> AccountSubfolder(tstring_view account, tstring_view subfolder) {
  const tstring data = DataFolder();
  // No data folder means no account folders.
  if (data.empty()) return std::nullopt;
  const std::optional<tstring> accountFolder = platform::JoinPath(data, account);
  if (!accountFolder) return std::nullopt;
  return FormatPath(u"%s/%s", *accountFolder, subfolder);
}

}  // namespace

std::optional<tstring> DescImageMapFolder(tstring_view account) {
  return AccountSubfolder(account, u"descimagemap");
}

std::optional<tstring> DescImageCopyFolder(tstring_view account) {
  return AccountSubfolder(account, u"descimage");
}

bool WriteDescImageMapFile(tstring_view path, const std::vector<tag_GoodsDescImageContent>& images) {
  const std::unique_ptr<tag_CSVNode> node = NewCsvBuilderNode(-1, -1, kColumns);
  CCsvBuilder& builder = *node->builder;
  for (int column = 0; column < kColumns; ++column) builder.SetHeader(column, kColumnNames[column], true);
  for (const tag_GoodsDescImageContent& image : images) {
    CCsvBuilder::Row& row = builder.AddRow();
    row[0] = builder.StoreText(image.imgsrcurl);
    // Written as a decimal number and read back through LeadingDecimal.
    row[1] = builder.StoreText(platform::Format(u"%d", image.userid));
    row[2] = builder.StoreText(image.imgsrcfilename);
    row[3] = builder.StoreText(image.newimgsrc);
    row[4] = builder.StoreText(image.localfile);
    // row[5], "filemd5", stays empty.
  }
  return builder.SaveToFile(path);
}

std::optional<std::vector<tag_GoodsDescImageContent>> ReadDescImageMapFile(tstring_view path) {
  const std::unique_ptr<tag_CSVNode> node = OpenCsvFile(path);
  if (!node) return std::nullopt;
  int columns[kColumns];
  for (int i = 0; i < kColumns; ++i) {
    columns[i] = FindCsvColumn(*node, kColumnNames[i]);
    // A single missing column rejects the whole file.
    if (columns[i] < 0) return std::nullopt;
  }
  // A missing cell reads as empty text.
  auto cell = [&](int row, int column) { return CopyCsvCell(*node, row, columns[column]).value_or(tstring()); };
  std::vector<tag_GoodsDescImageContent> images;
  for (int row = 0; row < node->parser->RowCount() - 1; ++row) {
    tag_GoodsDescImageContent image;
    image.imgsrcurl = cell(row, 0);
    // A userid that is not a number reads as 0, and so does one too large for 63 bits.
    image.userid = LeadingDecimal(cell(row, 1)).value_or(0);
    image.imgsrcfilename = cell(row, 2);
    image.newimgsrc = cell(row, 3);
    image.localfile = cell(row, 4);
    images.push_back(std::move(image));
  }
  return images;
}

void CDescImageMap::LoadDescImageIndex(tstring_view account, int64_t userId) {
  std::lock_guard<std::mutex> guard(lock_);
  // The previous account's map is saved before it is dropped.
  CloseLocked();

  const std::optional<tstring> folder = DescImageMapFolder(account);
  // When the folder cannot be named, no account is held afterwards, so AddPicture records nothing
  // and saving writes nothing.
  if (!folder) return;
  account_ = tstring(account);
  userId_ = userId;

  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<std::pair<int64_t, tstring>> files;
  // An error while listing ends the listing, and the files found so far are kept. A missing folder
  // leaves an empty map that still holds the account.
  for (fs::directory_iterator it(NativePath(*folder), error), end; !error && it != end; it.increment(error)) {
    const std::optional<int64_t> number = FolderOfMapFile(platform::Utf8ToUtf16(it->path().filename().string()));
    if (number) files.emplace_back(*number, *folder + u"/" + MapFileName(*number));
  }
  // Entries are read in ascending folder order. Each number occurs once, since its file name is
  // fixed.
  std::sort(files.begin(), files.end());
  for (const auto& [number, path] : files) {
    std::optional<std::vector<tag_GoodsDescImageContent>> images = ReadDescImageMapFile(path);
    if (!images) {
      // Such a folder gets no entry, so FindPicture finds nothing in it. A picture added for it
      // makes a new entry that SaveLocked skips, so it lives only in memory.
      unreadFolders_.insert(number);
    } else if (!images->empty()) {
      // A file with a header and no rows makes no entry. A later AddPicture makes one, and the
      // next save rewrites that file.
      entries_.push_back(tag_ShopImagesContent{number, std::move(*images)});
    }
  }
}

bool CDescImageMap::SaveDescImageIndex() {
  std::lock_guard<std::mutex> guard(lock_);
  return SaveLocked();
}

bool CDescImageMap::SaveLocked() const {
  // With no account held there is nothing to write, and that counts as success.
  if (account_.empty()) return true;
  const std::optional<tstring> folder = DescImageMapFolder(account_);
  if (!folder || !CreateFolderPathBelow(StoreRoot(), *folder)) return false;
  bool saved = true;
  for (const tag_ShopImagesContent& entry : entries_) {
    if (entry.images.empty() || unreadFolders_.count(entry.id)) continue;
    // The call comes before `&& saved`, so every file is still written after one fails.
    saved = WriteDescImageMapFile(*folder + u"/" + MapFileName(entry.id), entry.images) && saved;
  }
  return saved;
}

void CDescImageMap::FreeDescImageIndex() {
  std::lock_guard<std::mutex> guard(lock_);
  CloseLocked();
}

void CDescImageMap::CloseLocked() {
  // The save's result is dropped, so a failed write loses what was added.
  SaveLocked();
  account_.clear();
  userId_ = 0;
  entries_.clear();
  unreadFolders_.clear();
}

tstring CDescImageMap::Account() const {
  std::lock_guard<std::mutex> guard(lock_);
  return account_;
}

int64_t CDescImageMap::UserId() const {
  std::lock_guard<std::mutex> guard(lock_);
  return userId_;
}

std::optional<tag_GoodsDescImageContent> CDescImageMap::FindPicture(int64_t folder, tstring_view fileName) const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const tag_ShopImagesContent& entry : entries_) {
    if (entry.id != folder) continue;
    for (const tag_GoodsDescImageContent& image : entry.images)
      if (platform::EqualsNoCaseAscii(image.imgsrcfilename, fileName)) return image;
  }
  return std::nullopt;
}

void CDescImageMap::AddPicture(tag_GoodsDescImageContent picture) {
  std::lock_guard<std::mutex> guard(lock_);
  // Without an account the picture is dropped.
  if (account_.empty()) return;
  for (tag_ShopImagesContent& entry : entries_) {
    if (entry.id == picture.userid) {
      // Appended without a check for duplicates. FindPicture returns the first match, so a later
      // record under the same file name is never found.
      entry.images.push_back(std::move(picture));
      return;
    }
  }
  // A new folder's entry goes after the sorted ones that were read.
  entries_.push_back(tag_ShopImagesContent{picture.userid, {std::move(picture)}});
}

std::vector<tag_ShopImagesContent> CDescImageMap::Entries() const {
  std::lock_guard<std::mutex> guard(lock_);
  // The copy lets a caller read the entries without holding the lock.
  return entries_;
}

CDescImageMap& DescImageMap() {
  // Its destructor saves nothing, so FreeDescImageIndex must be called for the map to be written.
  static CDescImageMap map;
  return map;
}
