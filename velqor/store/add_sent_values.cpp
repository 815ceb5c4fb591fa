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
constexpr tstring_view kColumns[] = {u"title", u"cid", u"price", u"outer_id"};

}  // namespace

bool WriteAddSentValues(tstring_view owner, tstring_view id, const CTOPItem& sent) {
  const std::optional<tstring> path = AddSentPathFor(owner, id);
  if (!path) {
    errno = EINVAL;
    return false;
  }
  const StoreTableRow row{sent.title, platform::Format(u"%u", sent.cid), sent.price, sent.outer_id};
  return WriteStoreTable(*path, kColumns, {&row, 1});
}

std::optional<CTOPItem> ReadAddSentValues(tstring_view owner, tstring_view id) {
  const std::optional<tstring> path = AddSentPathFor(owner, id);
  if (!path) return std::nullopt;
  std::optional<std::vector<StoreTableRow>> rows = ReadStoreTable(*path, kColumns);
  if (!rows || rows->size() != 1) return std::nullopt;
  StoreTableRow& values = rows->front();
  const int64_t cid = ParseDecimal64(values[1]);
  if (cid < 0 || cid > int64_t{UINT32_MAX}) return std::nullopt;
  CTOPItem sent;
  sent.title = std::move(values[0]);
  sent.cid = static_cast<uint32_t>(cid);
  sent.price = std::move(values[2]);
  sent.outer_id = std::move(values[3]);
  return sent;
}

void RemoveAddSentValues(tstring_view owner, tstring_view id) {
  if (const std::optional<tstring> path = AddSentPathFor(owner, id)) DeleteTbFile(*path);
}
