#pragma once
// The main window's view area: the view container (goods list, goods editor, description page)
// with the feed of the core's goods-list calls.
//
// The core calls it from any thread (shell_seams.h): the row, list and task calls go to the feed
// unchanged, which copies on the calling thread and queues; the editor is asked whether it holds
// a record from whatever thread asks (its answer comes from state safe to read there), and its
// other two calls, like the request to show a list, are queued to the user-interface thread.
#include <QWidget>
#include <cstdint>
#include <vector>

#include "velqor/ui/shell/shell_seams.h"
#include "velqor/ui/ui_call_queue.h"
#include "velqor/ui/workspace/goods_list_feed.h"

class CDescriptionPage;
class CEditorPage;
class CTbManager;
class CTbPane;

class CViewArea final : public QWidget, public IViewArea {
  Q_OBJECT

 public:
  // The editor and description pages the container takes; null ones are placeholders.
  struct Pages {
    CEditorPage* editor = nullptr;
    CDescriptionPage* description = nullptr;
  };

  // Made on the user-interface thread; the manager outlives it.
  CViewArea(CTbManager& manager, const ShellServices& services, Pages pages, QWidget* parent = nullptr);
  ~CViewArea() override;

  QWidget* Widget() override { return this; }

  void AddGoodsRow(tag_TbGoods* record) override { feed_.AddGoodsRow(record); }
  bool ReplaceGoodsRow(const tag_TbGoods* old, tag_TbGoods* record) override { return feed_.ReplaceGoodsRow(old, record); }
  void UpdateGoodsRow(tag_TbGoods* record) override { feed_.UpdateGoodsRow(record); }
  void RemoveGoodsRow(const tag_TbGoods* record) override { feed_.RemoveGoodsRow(record); }
  void ShowListType() override { feed_.ShowListType(); }
  void RefillWaitingList() override { feed_.RefillWaitingList(); }
  int ShownListType() override { return feed_.ShownListType(); }
  void ShowGoodsList(int type, const std::vector<int64_t>& shopDirs, const std::vector<int64_t>& goodsClasses) override;

  bool EditorHoldsGoods(int64_t numIid) override;
  void CancelEdit() override;
  void RefreshEditorLists() override;

  void FillAutoTaskReport(const tag_TbAutoSet* set) override { feed_.FillAutoTaskReport(set); }
  void UpdateAutoTaskRow(const tag_TbAutoItem& task) override { feed_.UpdateAutoTaskRow(task); }

  CTbPane& Pane() const { return *pane_; }
  // The feed of the goods list (tests, benchmarks: whether the list still fills).
  const CGoodsListFeed& Feed() const { return feed_; }

 private:
  // Declared before the container, whose list reads it until the container is gone.
  CGoodsListFeed feed_;
  CUiCallQueue queue_;
  CTbPane* pane_ = nullptr;
  // The container's editor, asked from any thread; it lives as long as the container.
  CEditorPage* editor_ = nullptr;
};

// The factory the main window calls: a view area over the manager, with the pages `pages`
// makes (an empty function: the placeholders).
using ViewPagesMaker = std::function<CViewArea::Pages(const ShellServices& services)>;
ViewAreaFactory MakeViewAreaFactory(CTbManager& manager, ViewPagesMaker pages = {});
