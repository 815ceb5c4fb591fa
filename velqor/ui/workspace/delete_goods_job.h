#pragma once
// "删除" of many goods: the records are taken out of their account and deleted with their files
// and pictures on the job's thread, a slice at a time (the files of a slice together), so the
// window neither waits for the disk nor for an upload of one of them to end; the rows go as the
// store tells the list. A record no longer the account's has its row dropped. A cancel keeps the
// goods of the slices not reached yet.
#include <vector>

#include "velqor/foundation/wait.h"

class CGoodsListFeed;
class CGoodsStore;
struct tag_TbGoods;
struct tag_TbUser;

// One record of the command: removed from the store, or its row dropped when the store no longer
// holds it (any thread).
void DeleteGoodsOfList(CGoodsStore& store, tag_TbUser* account, tag_TbGoods* record, CGoodsListFeed& feed);

class CDeleteGoodsJob final : public CWaitObject {
 public:
  // The records in the order they go.
  CDeleteGoodsJob(CGoodsStore& store, tag_TbUser* account, std::vector<tag_TbGoods*> records, CGoodsListFeed& feed)
      : store_(store), account_(account), records_(std::move(records)), feed_(feed) {}

  void Run(IWait& wait, platform::Event& stop) override;

 private:
  CGoodsStore& store_;
  tag_TbUser* account_;
  std::vector<tag_TbGoods*> records_;
  CGoodsListFeed& feed_;
};
