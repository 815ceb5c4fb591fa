/*
 * Runs the product lookup on the wait dialog's worker. The progress bar steps through five
 * positions around one blocking GetProduct call that receives the stop event. Only a found
 * product's binds are kept.
 */
#include "velqor/ui/editor/product_lookup.h"

#include "shared/service_records.h"
#include "velqor/link/plug_taobao.h"

void CGetProduct::OnInit(IWait& wait) {
  wait.SetText(u"正在初始化……");
  wait.SetRange(0, 5, true);
}

void CGetProduct::Run(IWait& wait, platform::Event& stop) {
  if (!link_ || !link_->IsLoaded()) return;
  wait.SetText(u"正在获取商品信息");
  wait.SetPos(1);
  wait.SetText(u"正在下载商品标准信息");
  wait.SetPos(2);
  ProductItem product;
  const bool found = link_->GetProduct(&stop, keyProps_, cid_, product) != 0;
  wait.SetText(u"正在解析商品标准信息");
  wait.SetPos(3);
  wait.SetText(u"正在设置属性值");
  wait.SetPos(4);
  if (found) binds_ = product.binds;
  wait.SetPos(5);
}
