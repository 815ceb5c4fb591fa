#pragma once
// The core's file and folder choosers as Qt's dialogs over a window of the program. The core's
// filter texts name their patterns in full-width parentheses ("备份文件（*.tdb）"); QFileDialog
// wants them in ASCII parentheses, so each filter is turned into that form.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QFileDialog;

#include "velqor/foundation/file_chooser.h"

// "备份文件（*.tdb）" gives "备份文件 (*.tdb)"; several filters may be separated by "|" or ";;";
// a filter without patterns is kept as it is.
QString QtFileFilter(tstring_view filter);

// The dialog the choosers show, not yet shown: Qt's own whatever the desktop offers (it speaks the
// program's language), its sizes and dates in the program's locale, with a date column wide
// enough for them.
std::unique_ptr<QFileDialog> NewFileDialog(QWidget* parent, const QString& title, const QString& filter = {});

class CQtFileChooser final : public IFileChooser {
 public:
  explicit CQtFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  std::optional<tstring> ChooseSaveFile(tstring_view filter) override;
  std::optional<tstring> ChooseOpenFile(tstring_view filter, tstring_view title) override;
  std::optional<tstring> ChooseFolder() override;

 private:
  // The dialogs' owner; they show without one once it is gone.
  QPointer<QWidget> parent_;
};
