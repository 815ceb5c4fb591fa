/*
 * Copies each wanted record's in-memory description or file path under the goods lock; Run later
 * reads the files unlocked and keeps the keys whose description contains the text.
 */
#include "velqor/ui/workspace/description_search.h"

#include <mutex>

#include "velqor/foundation/text_files.h"
#include "velqor/store/accounts.h"
#include "velqor/store/goods_file.h"
#include "velqor/ui/qt_text.h"

CDescriptionSearch::CDescriptionSearch(tag_TbUser& account, const std::vector<const void*>& keys, QString text)
    : text_(FromQString(text)) {
  // Keys that are not among the account's records are skipped; a duplicate key still yields one
  // candidate per record.
  const std::unordered_set<const void*> wanted(keys.begin(), keys.end());
  std::lock_guard<std::mutex> lock(account.goodsLock);
  for (const std::unique_ptr<tag_TbGoods>& record : account.goods) {
    if (!wanted.count(record.get())) continue;
    Candidate candidate{record.get(), std::nullopt, tstring()};
    // A record without a description path gets an empty file name, which Run treats as no
    // description.
    if (record->flags & kGoodsDescLoaded) candidate.text = record->desc;
    else candidate.file = GoodsDescPath(*record).value_or(tstring());
    candidates_.push_back(std::move(candidate));
  }
}

void CDescriptionSearch::Run(IWait& wait, platform::Event& stop) {
  wait.SetRange(0, static_cast<int>(candidates_.size()), true);
  constexpr int kPositionStep = 64;  // the bar moves in steps, not once per record
  int done = 0;
  for (const Candidate& candidate : candidates_) {
    if (stop.IsSet()) return;
    // With 130 candidates the bar moves at 64 and 128; the last SetPos reaches 130.
    if (++done % kPositionStep == 0) wait.SetPos(done);
    // As the record would read it: a missing file is no description, nor is one that cannot be read.
    std::optional<tstring> read;
    if (!candidate.text && !candidate.file.empty()) read = ReadAnsiTextFile(candidate.file);
    const tstring* description = candidate.text ? &*candidate.text : read ? &*read : nullptr;
    if (description && description->find(text_) != tstring::npos) matches_.insert(candidate.key);
  }
  wait.SetPos(done);
}
