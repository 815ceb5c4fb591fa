#pragma once
// The file and folder choosers that jobs ask for before they start. The window layer shows the
// dialogs; tests answer from a script. Each returns the chosen path, or nothing when the dialog
// was closed.
#include <optional>

#include "shared/tstring.h"

class IFileChooser {
 public:
  // A save-file dialog titled "请选择存储路径：" with the given filter text (e.g. "备份文件（*.tdb）").
  virtual std::optional<tstring> ChooseSaveFile(tstring_view filter) = 0;
  // An open-file dialog with the given filter and title.
  virtual std::optional<tstring> ChooseOpenFile(tstring_view filter, tstring_view title) = 0;
  // A folder dialog titled "请选择目录".
  virtual std::optional<tstring> ChooseFolder() = 0;

 protected:
  ~IFileChooser() = default;
};
