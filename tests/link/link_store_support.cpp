/*
 * Builds the goods key columns from the given field keys. SetUp wires the recording view and this
 * fixture's goods store into the accounts and the goods-file host, empties the resource caches and
 * takes the current account as seller. TearDown undoes these steps in reverse order.
 */
#include "tests/link/link_store_support.h"

#include <utility>

#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/tb_res_manager.h"

namespace linktest {

LinkStoreTest::LinkStoreTest(std::initializer_list<const char16_t*> keys) {
  for (const char16_t* key : keys) {
    tag_PageLvColumn column;
    column.key = key;
    // The field id is looked up from the key.
    column.fieldId = FindGoodsFieldId(key);
    goodsKeys.columns.push_back(column);
  }
}

void LinkStoreTest::SetUp() {
  LinkTest::SetUp();
  // Stops here if the base fixture failed, so nothing is wired.
  if (HasFatalFailure()) return;
  accounts.SetView(&view);
  SetGoodsFilesHost(&goods);
  TbResMgr().FreeTbResCaches();
  seller = accounts.Current();
  ASSERT_NE(seller, nullptr);
}

void LinkStoreTest::TearDown() {
  TbResMgr().FreeTbResCaches();
  SetGoodsFilesHost(nullptr);
  accounts.SetView(nullptr);
  LinkTest::TearDown();
}

tag_TbGoods* LinkStoreTest::Store(std::unique_ptr<tag_TbGoods> record) {
  tag_TbGoods* stored = goods.StoreGoods(nullptr, std::move(record));
  // EXPECT rather than ASSERT, so a failed store returns null to the caller.
  EXPECT_NE(stored, nullptr);
  return stored;
}

}  // namespace linktest
