#pragma once
// CGetProduct: the job that asks the marketplace for the standard product of a category that
// matches the chosen key properties. It runs on the wait dialog's worker with copies of what it
// needs and only keeps the product's bound property values; the property page applies them to
// its grid on the user-interface thread once the dialog has ended.
#include <cstdint>

#include "shared/tstring.h"
#include "velqor/foundation/wait.h"

class CPlugTaobao;

class CGetProduct final : public IWaitEngine {
 public:
  // `link` may be null (no link: the job does nothing).
  CGetProduct(CPlugTaobao* link, int32_t cid, tstring keyProps)
      : link_(link), cid_(cid), keyProps_(std::move(keyProps)) {}

  void OnInit(IWait& wait) override;
  void Run(IWait& wait, platform::Event& stop) override;

  // The product's `binds`; empty when the lookup failed, was refused or the product has none.
  const tstring& Binds() const { return binds_; }

 private:
  CPlugTaobao* link_;
  int32_t cid_;
  tstring keyProps_;
  tstring binds_;
};
