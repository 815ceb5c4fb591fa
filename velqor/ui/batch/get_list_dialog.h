#pragma once
// The own shop's download options ("下载店内宝贝"): goods class, shop directory, keyword and
// whether goods already in the store are skipped. The two date pickers are shown but not read.
#include <QDialog>
#include <memory>

#include "velqor/store/account_tables.h"
#include "velqor/ui/batch/category_choice.h"
#include "velqor/ui/batch/download_options.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
struct tag_TbShopDirTable;

struct GetListSources {
  std::shared_ptr<const tag_CategoryTable> classes;  // the current account's goods classes
  const tag_TbShopDirTable* shopDirs = nullptr;      // the current account's shop directories
  CategoryPicker pickCategory;                       // behind "..."; empty: no such button
};

class CGetListDialog final : public QDialog {
  Q_OBJECT

 public:
  CGetListDialog(const GetListSources& sources, QWidget* parent);

  // What OK chose (the defaults before).
  const GetListChoices& Choice() const { return choice_; }
  void accept() override;

 private:
  void OnPickCategory();

  CategoryPicker pickCategory_;
  GetListChoices choice_;
  QComboBox* classes_;
  QComboBox* shopDirs_;
  QLineEdit* keyword_;
  QCheckBox* skipExisting_;
};
