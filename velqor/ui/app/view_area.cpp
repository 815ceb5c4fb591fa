/*
 * Builds the main window's view area around the core's goods-list feed and a view container. The
 * constructor gives the manager, the shell services and the feed to a goods-list host, makes the
 * container from that host and the given pages, and keeps a pointer to the container's editor.
 * Showing a list, cancelling an edit and refreshing the editor's lists are posted to the call
 * queue and run later. The editor's holding question is answered directly. The factory holds the
 * manager by reference, so the manager must outlive every area it makes.
 */
#include "velqor/ui/app/view_area.h"

#include <QVBoxLayout>

#include "velqor/link/tb_manager.h"
#include "velqor/ui/batch/batch_dialog.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/workspace/goods_list_host.h"
#include "velqor/ui/workspace/tb_pane.h"
#include "velqor/ui/workspace/view_pages.h"

CViewArea::CViewArea(CTbManager& manager, const ShellServices& services, Pages pages, QWidget* parent)
    : QWidget(parent), feed_(manager.Accounts()) {
  setObjectName(QStringLiteral("ViewArea"));
  // The import asks for the local goods before its records arrive: the main window's 61402; the
  // batch button opens the batch dialog over the checked goods.
  GoodsListHost host{manager, services.prompt, services.files, services.jobs, feed_,
                     [post = services.postCommand] {
                       // An empty postCommand is skipped, because calling an empty std::function
                       // would throw.
                       if (post) post(kCmdPrepareUpload);
                     },
                     BatchDialogRunner(BatchDialogHost{manager, services.prompt, services.jobs}, this),
                     {},
                     {}};
  pane_ = new CTbPane(std::move(host), pages.editor, pages.description, this);
  editor_ = pane_->Editor();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pane_);
}

// Without this delete, the pane, a Qt child, would be freed only in ~QWidget, which runs after
// feed_ is already destroyed.
CViewArea::~CViewArea() {
  // The container's list detaches from the feed as it goes: it goes first.
  delete pane_;
  pane_ = nullptr;
}

void CViewArea::ShowGoodsList(int type, const std::vector<int64_t>& shopDirs, const std::vector<int64_t>& goodsClasses) {
  // The two vectors are captured by value, so the queued call does not depend on the caller's
  // vectors still existing when it runs.
  queue_.Post([this, type, shopDirs, goodsClasses] { pane_->ShowGoodsList(type, shopDirs, goodsClasses); });
}

bool CViewArea::EditorHoldsGoods(int64_t numIid) { return editor_->HoldsGoods(numIid); }

void CViewArea::CancelEdit() {
  queue_.Post([this] { editor_->CancelEdit(); });
}

void CViewArea::RefreshEditorLists() {
  queue_.Post([this] { editor_->RefreshLists(); });
}

ViewAreaFactory MakeViewAreaFactory(CTbManager& manager, ViewPagesMaker pages) {
  return [&manager, pages = std::move(pages)](QWidget* parent, const ShellServices& services) -> IViewArea* {
    // An empty pages maker gives Pages{} with both pointers null, so the container shows
    // placeholders.
    return new CViewArea(manager, services, pages ? pages(services) : CViewArea::Pages{}, parent);
  };
}
