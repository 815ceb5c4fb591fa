#pragma once
// The description image map: every foreign picture already moved into the logged-in seller's
// picture space, so that a picture is moved once however many descriptions use it.
//
// The map belongs to one account at a time and lives in that account's "descimagemap" folder of
// the data folder: one file "%d_imgidx.csv" per foreign picture folder, in the system code page,
// with the header "imgsrcurl","userid","imgsrcfilename","newimgsrc","localfile","filemd5" and
// every data cell quoted. "filemd5" is written empty and not read back.
//
// The manager loads the map after a log-in and drops it at log-out; the program frees it at
// exit. Each call takes the map's lock, so a job thread and the manager thread never meet inside
// it; a conversion looks pictures up and adds them one call at a time.
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "shared/tstring.h"

// One moved picture.
struct tag_GoodsDescImageContent {
  tstring imgsrcurl;       // the address as first found in a description
  int64_t userid = 0;      // the foreign picture folder's number
  tstring imgsrcfilename;  // the address's file name
  tstring newimgsrc;       // the address in the seller's picture space; empty when not known
  tstring localfile;       // the downloaded copy in the account's "descimage" folder
};

// One map file: the pictures of one foreign folder, in the order they were moved.
struct tag_ShopImagesContent {
  int64_t id = 0;
  std::vector<tag_GoodsDescImageContent> images;
};

class CDescImageMap {
 public:
  CDescImageMap() = default;
  CDescImageMap(const CDescImageMap&) = delete;
  CDescImageMap& operator=(const CDescImageMap&) = delete;

  // Saves and drops the map held so far, then takes the account and its user id and reads every
  // map file of the account's "descimagemap" folder: a file named "<digits>_imgidx.csv" that
  // holds the six columns and at least one row becomes that folder's entry. A file that cannot
  // be read or lacks a column is skipped, and never written over while this account is held.
  void LoadDescImageIndex(tstring_view account, int64_t userId);
  // Writes one map file per entry with at least one picture, each in one atomic replacement.
  // Nothing is written while no account is held. False when a file could not be written.
  bool SaveDescImageIndex();
  // Saves, then drops the map and its account (at exit and at log-out).
  void FreeDescImageIndex();

  // The account held and its user id; empty and 0 while none is.
  tstring Account() const;
  int64_t UserId() const;

  // The picture recorded for that folder under that file name (letter case not counting).
  std::optional<tag_GoodsDescImageContent> FindPicture(int64_t folder, tstring_view fileName) const;
  // Records a moved picture in its folder's entry (made when the folder has none). Nothing while
  // no account is held.
  void AddPicture(tag_GoodsDescImageContent picture);
  // A copy of the entries, in the order they were read or made.
  std::vector<tag_ShopImagesContent> Entries() const;

 private:
  bool SaveLocked() const;
  // Saves what is held and forgets the account and its entries.
  void CloseLocked();

  mutable std::mutex lock_;
  tstring account_;
  int64_t userId_ = 0;
  std::vector<tag_ShopImagesContent> entries_;
  std::set<int64_t> unreadFolders_;  // map files that exist but were not read: kept as they are
};

// The program's one map.
CDescImageMap& DescImageMap();

// "<data folder>/<account>/descimagemap" and "<data folder>/<account>/descimage"; none for an
// account name that cannot be a folder name or a path that is too long.
std::optional<tstring> DescImageMapFolder(tstring_view account);
std::optional<tstring> DescImageCopyFolder(tstring_view account);

// One map file: written through the CSV builder (every data cell quoted); read back with every
// column required. Reading gives none when the file cannot be read, does not parse or lacks a
// column.
bool WriteDescImageMapFile(tstring_view path, const std::vector<tag_GoodsDescImageContent>& images);
std::optional<std::vector<tag_GoodsDescImageContent>> ReadDescImageMapFile(tstring_view path);
