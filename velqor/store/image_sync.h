#pragma once
// The picture clean-up ("清理本地缓存文件"): brings the picture index in line with the pictures the
// records of every account use, then deletes every picture file in the picture folder that the
// index no longer names. Only files named "<32 hexadecimal digits>.jpg" are ever deleted.
#include "velqor/foundation/wait.h"
#include "velqor/store/accounts.h"
#include "velqor/store/picture_store.h"

class CImageSync : public IWaitEngine {
 public:
  // The stores outlive the job.
  CImageSync(CAccountStore& accounts, CPictureStore& pictures) : accounts_(accounts), pictures_(pictures) {}

  // "找到%d个用户，正在处理……" with the number of accounts, and the range over them; with a second
  // bar, the detail line shown and emptied.
  void OnInit(IWait& wait) override;
  // Cancelling while the accounts are walked changes neither the index nor the folder. At the end
  // a box "提示" tells "%d张图片被删除" or "没有图片被删除".
  void Run(IWait& wait, platform::Event& stop) override;

 private:
  CAccountStore& accounts_;
  CPictureStore& pictures_;
};

// Runs the clean-up under a two-bar wait dialog; the runner's result (1 finished, 2 cancelled).
int RunImageSync(IJobRunner& runner, CAccountStore& accounts, CPictureStore& pictures);
