#pragma once
// The link fixture with a goods store of its own over the fixture's accounts: the goods files
// are written through that store, the recording view stands for the window, and the seller's
// account is current. The marketplace-table caches start empty.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "tests/link/link_fixture.h"
#include "tests/link/link_recorders.h"
#include "velqor/store/column_sets.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/picture_store.h"

namespace linktest {

class LinkStoreTest : public LinkTest {
 protected:
  // `goodsKeys`: the goods fields the store keeps as key columns.
  explicit LinkStoreTest(std::initializer_list<const char16_t*> goodsKeys);

  void SetUp() override;
  void TearDown() override;

  // The record stored in its owner's account (counted, files written).
  tag_TbGoods* Store(std::unique_ptr<tag_TbGoods> record);

  RecordingView view;
  CPictureStore pictures;
  tag_PageLvColumnSet goodsKeys;
  CGoodsStore goods{accounts, pictures, goodsKeys};
  tag_TbUser* seller = nullptr;
};

}  // namespace linktest
