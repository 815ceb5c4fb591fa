#pragma once
// The pane "本地商品仓库": the local goods of the current account, all of them (by goods class),
// those waiting for upload and those whose upload failed, each with its count, and the command
// that cancels every queued upload. A click shows the goods list of what was clicked.
#include "velqor/ui/panes/pane_services.h"
#include "velqor/ui/panes/shortcut_bar_pane.h"

class CTbOnLibrary final : public CBrenquilShortcutBarPane {
  Q_OBJECT

 public:
  CTbOnLibrary(PaneServices services, QWidget* parent);

  // The goods classes below the local count, read again.
  void ReloadClasses();
  void ShowCounts(const QString& local, const QString& waiting, const QString& failed);
  // The first tree unfolded alone, the local count selected, every local goods record listed.
  void SelectAllGoods();

  void OnTreeClick(QTreeWidget* tree, QTreeWidgetItem* item) override;
  void OnTreeRightClick(QTreeWidget* tree, QTreeWidgetItem* item, const QPoint& globalPos) override;

 protected:
  void Build() override;

 private:
  // "取消所有上传任务": asked here, the entries cancelled under a wait dialog.
  void CancelAllUploads();

  PaneServices services_;
  QTreeWidgetItem* local_ = nullptr;
  QTreeWidgetItem* waiting_ = nullptr;
  QTreeWidgetItem* failed_ = nullptr;
};
