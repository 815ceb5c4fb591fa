/*
 * Gathers what one save could not write and turns it into the seller's message, and tracks each
 * record's failure spell under a mutex, keyed by owner and id. Failed logs only a spell's first
 * failure and counts the rest; Written ends a spell by logging its count; AnyUntold reports
 * whether the seller has yet to hear of any spell; EndAll logs every open spell at exit.
 */
#include "velqor/store/write_failures.h"

#include "platform/format.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/system_reason.h"

namespace {

constexpr char16_t kUnwrittenOne[] = u"宝贝“%s”无法写入磁盘：%s";
constexpr char16_t kUnwrittenMany[] = u"%d件宝贝无法写入磁盘：%s";
constexpr char16_t kUnwrittenKept[] = u"\r\n修改仍保留在程序中，稍后会再次保存。";
constexpr char16_t kUnwrittenLost[] = u"\r\n这些宝贝的修改没有保存。";

}  // namespace

void GoodsWriteFailures::Add(const tag_TbGoods& record, int why) {
  keys.push_back(CGoodsWriteSpells::KeyOf(record));
  // Every record is counted, but only the first sets the error and title: three failures give a
  // count of 3 with the first one's error.
  if (count++ != 0) return;
  error = why;
  // A record with no title is named by its id.
  firstTitle = record.title.empty() ? record.num_iid : record.title;
}

tstring UnwrittenGoodsText(const GoodsWriteFailures& failures, bool atExit) {
  const tstring reason = GetSystemErrorText(failures.error);
  // The exit gives the count whatever it is: the seller learns how much is lost.
  tstring text = failures.count == 1 && !atExit ? platform::Format(kUnwrittenOne, failures.firstTitle, reason)
                                                : platform::Format(kUnwrittenMany, failures.count, reason);
  return text + (atExit ? kUnwrittenLost : kUnwrittenKept);
}

tstring CGoodsWriteSpells::KeyOf(const tag_TbGoods& record) { return record.owner + u'/' + record.num_iid; }

void CGoodsWriteSpells::Failed(const tag_TbGoods& record, int error) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    // operator[] creates the spell at zero, so only the first failure goes on to log, and it logs
    // after the lock is released.
    if (spells_[KeyOf(record)].failures++ != 0) return;
  }
  WriteLog(u"goods %s of %s could not be saved: %s", record.num_iid, record.owner, GetSystemErrorLogText(error));
}

void CGoodsWriteSpells::Written(const tag_TbGoods& record) {
  int failures = 0;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (spells_.empty()) return;
    const auto found = spells_.find(KeyOf(record));
    if (found == spells_.end()) return;
    failures = found->second.failures;
    spells_.erase(found);
  }
  WriteLog(u"goods %s of %s saved after %d failed attempts", record.num_iid, record.owner, failures);
}

bool CGoodsWriteSpells::AnyUntold(const std::vector<tstring>& keys, bool markTold) {
  std::lock_guard<std::mutex> lock(lock_);
  bool untold = false;
  for (const tstring& key : keys) {
    const auto found = spells_.find(key);
    // A failure not noted as a spell (it happened outside the store's writes) is told.
    if (found == spells_.end() || !found->second.told) untold = true;
    // A key with no spell gets none here, so it counts as untold again on the next check.
    if (markTold && found != spells_.end()) found->second.told = true;
  }
  return untold;
}

void CGoodsWriteSpells::EndAll() {
  std::unordered_map<tstring, Spell> ended;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Swapping empties the map under the lock, so the logging below runs without holding it.
    ended.swap(spells_);
  }
  for (const auto& [key, spell] : ended)
    WriteLog(u"goods %s still not saved after %d failed attempts", key, spell.failures);
}
