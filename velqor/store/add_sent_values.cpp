/*
 * Keeps what one record's add sent as a one-row table file, with its five cells in kColumns order.
 * WriteAddSentValues turns cid and markTime into decimal text, ReadAddSentValues parses them back,
 * and RemoveAddSentValues deletes the file. All three get the path from owner and id through
 * AddSentPathFor. When there is no path, writing fails with EINVAL, reading gives nothing and
 * removal does nothing.
 */
#include "velqor/store/add_sent_values.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/format.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/store_table_file.h"
#include "velqor/store/tb_table_files.h"

namespace {

// One row: the values of the add.
constexpr tstring_view kColumns[] = {u"title", u"cid", u"price", u"outer_id", u"mark_time"};

}  // namespace

bool WriteAddSentValues(tstring_view owner, tstring_view id, const AddSentValues& values) {
  const std::optional<tstring> path = AddSentPathFor(owner, id);
  if (!path) {
    // errno is set here because no write was tried that could have set it.
    errno = EINVAL;
    return false;
  }
  const CTOPItem& sent = values.sent;
  const StoreTableRow row{sent.title, platform::Format(u"%u", sent.cid), sent.price, sent.outer_id,
                          platform::Format(u"%lld", values.markTime)};
  return WriteStoreTable(*path, kColumns, {&row, 1});
}

std::optional<AddSentValues> ReadAddSentValues(tstring_view owner, tstring_view id) {
  const std::optional<tstring> path = AddSentPathFor(owner, id);
  if (!path) return std::nullopt;
  std::optional<std::vector<StoreTableRow>> rows = ReadStoreTable(*path, kColumns);
  // An empty table or more than one row is not one record's values, so nothing is returned rather
  // than a guess.
  if (!rows || rows->size() != 1) return std::nullopt;
  StoreTableRow& cells = rows->front();
  const int64_t cid = ParseDecimal64(cells[1]);
  const int64_t markTime = ParseDecimal64(cells[4]);
  // cid is kept as uint32_t, so a value such as 4294967296 is refused here instead of wrapping in
  // the cast below.
  if (cid < 0 || cid > int64_t{UINT32_MAX} || markTime < 0) return std::nullopt;
  AddSentValues values;
  values.sent.title = std::move(cells[0]);
  values.sent.cid = static_cast<uint32_t>(cid);
  values.sent.price = std::move(cells[2]);
  values.sent.outer_id = std::move(cells[3]);
  values.markTime = markTime;
  return values;
}

void RemoveAddSentValues(tstring_view owner, tstring_view id) {
  if (const std::optional<tstring> path = AddSentPathFor(owner, id)) DeleteTbFile(*path);
}
