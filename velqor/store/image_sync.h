#pragma once
// The picture clean-up ("清理本地缓存文件"): brings the picture index in line with the pictures the
// records of every account use, then deletes every picture file in the picture folder that the
// index no longer names. Only files named "<32 hexadecimal digits>.jpg" are ever deleted.
#include "velqor/foundation/wait.h"
#include "velqor/store/accounts.h"
#include "velqor/store/picture_store.h"

// What of the store's goods could not be read: goods files ("<data>/<account>/Goods/*.csv") that
// no loaded record of their account stands for, so the store could not read them and the
// pictures they use are unknown, and the first folder that could not be listed (with the
// system's reason). The store's own list of the goods files it could not read may take this
// walk's place. The goods files of damaged records the store set aside are read on the way: the
// pictures they name stay in use (one that cannot be read counts as unread).
struct UnreadGoods {
  int files = 0;
  tstring example;  // the first such file, "<account>/Goods/<name>"
  tstring folder;   // the first folder that could not be listed; empty when none
  tstring reason;
  PicIdList setAsidePictures;  // named by the set-aside goods files
};
UnreadGoods FindUnreadGoods(CAccountStore& accounts);

class CImageSync : public IWaitEngine {
 public:
  // The stores outlive the job.
  CImageSync(CAccountStore& accounts, CPictureStore& pictures) : accounts_(accounts), pictures_(pictures) {}

  // "找到%d个用户，正在处理……" with the number of accounts, and the range over them; with a second
  // bar, the detail line shown and emptied.
  void OnInit(IWait& wait) override;
  // Cancelling while the accounts are walked changes neither the index nor the folder. At the end
  // a box "提示" tells "%d张图片被删除" or "没有图片被删除". While some goods could not be read
  // (FindUnreadGoods) neither is changed either, and the box says why.
  void Run(IWait& wait, platform::Event& stop) override;

 private:
  CAccountStore& accounts_;
  CPictureStore& pictures_;
};

// Runs the clean-up under a two-bar wait dialog; the runner's result (1 finished, 2 cancelled).
int RunImageSync(IJobRunner& runner, CAccountStore& accounts, CPictureStore& pictures);
