#pragma once
// The service link: the one object that owns the loaded service plug-in, the factory it hands out,
// the service object that factory made and the new-item template record. The program does not
// link against the plug-in; it loads "Plugs/libpelmora.so" beside the program at run time and
// reaches every marketplace operation through the IPelmora2 object.
//
// Load and Unload run on the user-interface thread, before any job or the manager thread exists
// and after they have stopped; the link keeps no lock.
#include <memory>

#include "shared/pelmora_interface.h"
#include "shared/tstring.h"
#include "velqor/store/goods_record.h"

namespace platform {
class Library;
}

class CPlugTaobao {
 public:
  // The plug-in is looked for in the program folder and the template in its res folder.
  CPlugTaobao();
  // The same below the given program folder (absolute, no trailing slash) and its "res" folder.
  explicit CPlugTaobao(tstring programFolder);
  // Does not unload: the owner calls Unload before deleting the link.
  ~CPlugTaobao();
  CPlugTaobao(const CPlugTaobao&) = delete;
  CPlugTaobao& operator=(const CPlugTaobao&) = delete;

  // 1 when the link is bound (also when it already was), 0 when binding failed; a failure leaves
  // nothing behind (the factory given back, the library freed). Shows no message.
  int Load();
  // Gives back the service object, then the factory, then frees the library. Safe when nothing
  // is loaded.
  void Unload();

  bool IsLoaded() const { return module_ != nullptr; }
  // The service object; null while the link is not bound.
  IPelmora2* Service() const { return module_ ? service_ : nullptr; }
  // The new-item template record from "tbnew_tmp.csv"; null when the file was missing or
  // unreadable, or while the link is not bound.
  const tag_TbGoods* NewItemTemplate() const { return newItemTemplate_.get(); }

 private:
  tstring programFolder_;  // empty: the program's own folders
  // Set only once the factory and the service object passed every check.
  std::unique_ptr<platform::Library> module_;
  IEngine* factory_ = nullptr;
  IPelmora2* service_ = nullptr;
  std::unique_ptr<tag_TbGoods> newItemTemplate_;
};
