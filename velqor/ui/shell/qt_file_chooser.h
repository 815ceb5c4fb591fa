#pragma once
// The file and folder dialogs the jobs ask for, as Qt's dialogs over the main frame.
#include <QPointer>
#include <QWidget>

#include "velqor/foundation/file_chooser.h"

class CQtFileChooser final : public IFileChooser {
 public:
  explicit CQtFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  std::optional<tstring> ChooseSaveFile(tstring_view filter) override;
  std::optional<tstring> ChooseOpenFile(tstring_view filter, tstring_view title) override;
  std::optional<tstring> ChooseFolder() override;

 private:
  QPointer<QWidget> parent_;
};

// The filter as Qt's dialogs read it: the program writes its patterns in full-width brackets
// ("备份文件（*.tdb）"), Qt needs them in ASCII ones.
QString QtFileFilter(tstring_view filter);
