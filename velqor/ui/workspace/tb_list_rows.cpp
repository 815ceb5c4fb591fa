// The goods list page's rows: finding their live records, the checks, the row menu, the click on
// the item id and the hand-over to the editor and the description page.
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "velqor/foundation/program_clock.h"
#include "velqor/link/item_page.h"
#include "velqor/store/exchange_run.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_ids.h"
#include "velqor/ui/widgets/report_view.h"
#include "velqor/ui/workspace/command_event.h"
#include "velqor/ui/widgets/command_action.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/workspace/tb_list.h"
#include "velqor/ui/workspace/url_viewer.h"
#include "velqor/ui/workspace/view_pages.h"
#include "velqor/ui/command_ids.h"

using namespace workspace_ids;

std::vector<tag_TbGoods*> CTbList::LiveRecords(const std::vector<const void*>& keys) const {
  std::vector<tag_TbGoods*> records;
  tag_TbUser* account = host_.manager.Accounts().Current();
  if (!account || keys.empty()) return records;
  std::lock_guard lock(account->goodsLock);
  std::unordered_set<const void*> live;
  live.reserve(account->goods.size());
  for (const std::unique_ptr<tag_TbGoods>& record : account->goods) live.insert(record.get());
  for (const void* key : keys)
    if (live.count(key)) records.push_back(const_cast<tag_TbGoods*>(static_cast<const tag_TbGoods*>(key)));
  return records;
}

std::vector<const void*> CTbList::CheckedKeys() const {
  const CGoodsListModel* model = VisibleModel();
  return model ? model->CheckedKeys() : std::vector<const void*>();
}

std::vector<int> CTbList::SelectedRows() const {
  std::vector<int> rows;
  if (!visible_ || !visible_->selectionModel()) return rows;
  for (const QModelIndex& index : visible_->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

const void* CTbList::KeyOfRow(int row) const {
  const CGoodsListModel* model = VisibleModel();
  return model && row >= 0 && row < model->rowCount() ? model->RowAt(row).key : nullptr;
}

tstring CTbList::NumIidOfRow(int row) const { return NumIidOfKey(KeyOfRow(row)); }

tstring CTbList::NumIidOfKey(const void* key) const {
  tag_TbUser* account = host_.manager.Accounts().Current();
  if (!key || !account) return {};
  std::lock_guard lock(account->goodsLock);
  for (const std::unique_ptr<tag_TbGoods>& record : account->goods)
    if (record.get() == key) return record->num_iid;
  return {};
}

void CTbList::ToggleSelectedChecks() {
  if (CGoodsListModel* model = VisibleModel()) model->ToggleChecks(SelectedRows());
}

void CTbList::ShowSelectedInDetail(CEditorPage& editor) {
  const std::vector<int> rows = SelectedRows();
  const CGoodsListModel* model = VisibleModel();
  editor.ShowGoods(!rows.empty() && model ? model->RowAt(rows.front()).data.numIid : 0);
}

void CTbList::ShowSelectedInHtmlBuilder(CDescriptionPage& page) {
  const std::vector<int> rows = SelectedRows();
  const void* key = rows.empty() ? nullptr : KeyOfRow(rows.front());
  tag_TbUser* account = host_.manager.Accounts().Current();
  // Taken as the store hands a record out: the record may be being uploaded, its files moving to
  // the item's id. A description too long for the page is neither copied nor read here.
  page.ShowDescription(key && account ? host_.manager.Goods().DescriptionForPage(
                                            account, static_cast<const tag_TbGoods*>(key), page.LongestShownDescription())
                                      : DescriptionToShow());
}

void CTbList::OnCellClicked(const QModelIndex& index) {
  const CGoodsListModel* model = VisibleModel();
  if (!model || !index.isValid() || index.model() != model) return;
  if (model->Columns()[size_t(index.column())].columnId != kFieldNumIid) return;
  if (!model->RowAt(index.row()).data.onMarketplace) return;
  const tstring id = NumIidOfRow(index.row());
  if (!id.empty()) OpenItemPage(id, host_.manager.IsLoggedIn(), host_.manager.Link());
}

void CTbList::BuildRowMenu(QMenu& menu, int row) const {
  const CGoodsListModel* model = VisibleModel();
  if (!model || row < 0 || row >= model->rowCount()) return;
  AddCommandAction(menu, kRowToggleChecks, QStringLiteral("勾选   CTRL+P"));
  menu.addSeparator();
  AddCommandAction(menu, kRowShowDetail, QStringLiteral("查看宝贝明细"));
  menu.addSeparator();
  if (model->RowAt(row).data.onMarketplace) {
    AddCommandAction(menu, kRowShowLink, QStringLiteral("显示淘宝链接"));
    AddCommandAction(menu, kRowCopyLink, QStringLiteral("复制淘宝链接到剪贴板"));
    AddCommandAction(menu, kRowOpenLink, QStringLiteral("用浏览器打开淘宝链接"));
    menu.addSeparator();
  }
  AddCommandAction(menu, kRowCopyAsNew, QStringLiteral("复制粘贴为新本地仓库宝贝"));
  menu.addSeparator();
  AddCommandAction(menu, kRowExportPictures, QStringLiteral("导出图片"));
}

void CTbList::ShowRowMenu(const QPoint& at) {
  auto* view = qobject_cast<CReportView*>(sender());
  if (!view || view != visible_) return;
  const QModelIndex index = view->indexAt(at);
  if (!index.isValid()) return;
  // The menu runs its own event loop, in which the manager thread's changes remove and re-sort
  // rows: the clicked record is known by its key, not by the row it stood in.
  const void* key = KeyOfRow(index.row());
  QMenu menu(this);
  BuildRowMenu(menu, index.row());
  RunRowCommand(CommandIdOf(menu.exec(view->viewport()->mapToGlobal(at))), key);
}

void CTbList::RunRowCommand(int id, const void* key) {
  switch (id) {
    case kRowToggleChecks:
      ToggleSelectedChecks();
      return;
    case kRowShowDetail:
      PostCommand(parentWidget(), kShowDetail);
      return;
    case kRowShowLink:
    case kRowCopyLink:
    case kRowOpenLink: {
      const tstring numIid = NumIidOfKey(key);
      if (numIid.empty()) return;  // the record left meanwhile
      if (id == kRowOpenLink) {
        OpenItemPage(numIid, host_.manager.IsLoggedIn(), host_.manager.Link());
        return;
      }
      const QString address = ToQString(FormatItemUrl(numIid));
      if (id == kRowCopyLink) {
        QGuiApplication::clipboard()->setText(address);
        return;
      }
      CUrlViewer viewer(address, this);
      viewer.exec();
      return;
    }
    case kRowCopyAsNew:
      CopyAsNew(key);
      return;
    case kRowExportPictures:
      ExportPictures();
      return;
    default:
      return;
  }
}

void CTbList::CopyAsNew(const void* key) {
  tag_TbUser* account = host_.manager.Accounts().Current();
  // Read through the store's copy: the record may be being uploaded, its files moving.
  const std::unique_ptr<tag_TbGoods> source =
      account ? host_.manager.Goods().CopyUserGoods(account, static_cast<const tag_TbGoods*>(key)) : nullptr;
  if (!source) return;  // the record left meanwhile: there is nothing to copy
  const tag_TbGoods* copy = nullptr;
  {
    CGoodsStore::AccountGoods goods(host_.manager.Goods(), *account);
    copy = CreateGoodsCopy(*source, ProgramClockNow(), host_.manager.ColumnSets().goodsKeys, &goods);
  }
  // Success is told only when a copy was made.
  if (copy) host_.prompt.MessageBox(u"宝贝已经保存成功！", u"提示", kMbOk | kMbIconInformation);
  else host_.prompt.MessageBox(u"宝贝复制失败！", u"提示", kMbOk | kMbIconWarning);
}

void CTbList::ExportPictures() {
  std::vector<const void*> keys;
  const CGoodsListModel* model = VisibleModel();
  if (!model || !visible_ || !visible_->selectionModel()) return;
  // In the order the rows were selected.
  for (const QModelIndex& index : visible_->selectionModel()->selectedRows()) keys.push_back(model->RowAt(index.row()).key);
  CTbImageExport job(LiveRecords(keys), host_.manager.Accounts().Current());
  RunImageExport(host_.files, host_.prompt, host_.jobs, job);
}
