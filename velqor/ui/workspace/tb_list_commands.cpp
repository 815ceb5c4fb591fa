// The goods list page's buttons: checks, delete, upload and listing queues, description pictures,
// batch modification, refresh and the column chooser.
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <unordered_set>

#include "platform/format.h"
#include "velqor/link/goods_sync.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/widgets/report_view.h"
#include "velqor/ui/workspace/command_event.h"
#include "velqor/ui/widgets/command_action.h"
#include "velqor/ui/workspace/hotlinked_images.h"
#include "velqor/ui/workspace/mini_info_bar.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/workspace/tb_list.h"
#include "velqor/ui/workspace/column_chooser_popup.h"
#include "velqor/ui/command_ids.h"

using namespace workspace_ids;

namespace {

constexpr char16_t kCaption[] = u"提示";
constexpr char16_t kNotUploadable[] =
    u"您选中的宝贝暂时无法上传。原因可能是：\r\n1、宝贝数据已经在上传队列中，请从等待或失败队列中删除后再继续！\r\n"
    u"2、您的淘宝店已经存在相同宝贝数据而无需上传！请修改保存后再继续！";

// The wait cursor while a job of the page runs.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The records as keys, to look rows up by.
std::unordered_set<const void*> KeySet(const std::vector<tag_TbGoods*>& records) {
  return std::unordered_set<const void*>(records.begin(), records.end());
}

}  // namespace

void CTbList::OnCommand(int id) {
  CGoodsListModel* model = VisibleModel();
  switch (id) {
    case kCheckAll:
      if (model) model->CheckAll();
      return;
    case kInvertChecks:
      if (model) model->InvertChecks();
      return;
    case kDelete:
      DeleteChecked();
      return;
    case kNewGoods:
      PostCommand(parentWidget(), kNewGoods);
      return;
    case kColumnChooser:
      ShowColumnChooser();
      return;
    case kQueueUpload:
      QueueChecked(false);
      return;
    case kQueueListing:
      QueueChecked(true);
      return;
    case kMoveHotlinkedImages:
      MoveHotlinkedImages();
      return;
    case kBatchModify:
      BatchModify();
      return;
    case kRefresh:
      Refresh();
      return;
    case kExchange:
      ShowExchangeMenu();
      return;
    default:
      return;
  }
}

void CTbList::DeleteChecked() {
  const std::vector<tag_TbGoods*> records = LiveRecords(CheckedKeys());
  if (records.empty()) return;
  tag_TbUser* account = host_.manager.Accounts().Current();
  const int type = filter_.type;
  const bool fromQueue = type == kListWaiting || type == kListFailed;
  tstring question;
  if (fromQueue) question = platform::Format(u"确实要把选中的%d件宝贝从上传队列移除吗？", int(records.size()));
  else if (records.size() == 1) question = platform::Format(u"确实要删除宝贝“%s”吗？", records.front()->title);
  else question = platform::Format(u"确实要删除选中的%d件宝贝吗？", int(records.size()));
  if (host_.prompt.MessageBox(question, kCaption, kMbYesNo | kMbIconQuestion) != kIdYes) return;

  CGoodsListModel* model = VisibleModel();
  const int before = model ? model->rowCount() : 0;
  int failed = 0;
  {
    // The rows go as one batch once every record is handled.
    CGoodsListFeed::DeferScope batch(host_.feed);
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
      if (fromQueue) {
        const int done = type == kListWaiting ? host_.manager.Queue().CancelGoodsUpload(*record, account)
                                              : host_.manager.Queue().ResetFailedUpload(*record);
        if (done) host_.feed.UpdateGoodsRow(*record);  // it no longer belongs to the list
        else ++failed;
      } else if (!host_.manager.Goods().RemoveGoods(account, *record, true)) {
        // A record that is no longer the account's has nothing left to show.
        host_.feed.RemoveGoodsRow(*record);
      }
    }
  }
  // Rows of records that were gone before the command are dropped too (the goods are read once,
  // not once a row).
  const std::vector<const void*> stillChecked = CheckedKeys();
  const std::unordered_set<const void*> live = KeySet(LiveRecords(stillChecked));
  for (const void* key : stillChecked)
    if (!live.count(key)) host_.feed.RemoveGoodsRow(static_cast<const tag_TbGoods*>(key));
  model = VisibleModel();
  const bool rowsWent = model && model->rowCount() < before;
  if (rowsWent) {
    if (visible_ == searchView_) {
      if (infoBar_) infoBar_->SetResultCount(searchModel_->rowCount());
      RefillListReport();
    } else {
      WriteCount();
    }
  } else if (failed > 0) {
    host_.prompt.MessageBox(u"操作可能都失败了！", u"", kMbOk);
  }
}

bool CTbList::LoggedInAsCurrent(bool declinedEnds) {
  return LoggedInAsCurrentAccount(host_.manager, host_.prompt, declinedEnds);
}

void CTbList::QueueChecked(bool listingOnly) {
  const std::vector<tag_TbGoods*> records = LiveRecords(CheckedKeys());
  std::vector<tag_TbGoods*> eligible;
  for (tag_TbGoods* record : records) {
    const int32_t state = record->uploadState;
    if (listingOnly ? state == kUploadInStock : state == kUploadNew || state == kUploadChanged) eligible.push_back(record);
  }
  if (eligible.empty()) {
    if (!records.empty()) host_.prompt.MessageBox(kNotUploadable, kCaption, kMbOk | kMbIconInformation);
    return;
  }
  if (!LoggedInAsCurrent(listingOnly)) return;
  const tstring question =
      platform::Format(listingOnly ? u"有%d件您选中的宝贝可以上架到淘宝，确定要继续吗？" : u"有%d件您选中的宝贝可以上传到淘宝，确定要继续吗？",
                       int(eligible.size()));
  if (host_.prompt.MessageBox(question, kCaption, kMbYesNo | kMbIconQuestion) != kIdYes) return;
  tag_TbUser* account = host_.manager.Accounts().Current();
  int queued = 0;
  for (tag_TbGoods* record : eligible) {
    const int done = listingOnly ? host_.manager.Queue().QueueGoodsListing(account, record)
                                 : host_.manager.Queue().QueueGoodsUpload(account, record);
    if (!done) continue;
    ++queued;
    host_.feed.UpdateGoodsRow(record);
  }
  if (queued == 0) host_.prompt.MessageBox(u"操作好像都失败了！", u"", kMbOk);
}

void CTbList::MoveHotlinkedImages() {
  MoveHotlinkedImagesOf(host_.manager, host_.prompt, host_.jobs, LiveRecords(CheckedKeys()));
}

void CTbList::BatchModify() {
  const std::vector<const void*> checked = CheckedKeys();
  if (checked.empty()) {
    host_.prompt.MessageBox(u"请选中要操作的宝贝！", u"", kMbOk | kMbIconInformation);
    return;
  }
  if (!host_.runBatchDialog) return;
  const GoodsReport* list = ListReport();
  if (!list || !host_.runBatchDialog(LiveRecords(checked), list->viewIndex)) return;
  // Checked rows whose records still belong to the list are drawn again and stay checked; the
  // others go.
  CGoodsListFeed::DeferScope batch(host_.feed);
  const std::unordered_set<const void*> live = KeySet(LiveRecords(checked));
  for (const void* key : checked) {
    if (live.count(key)) host_.feed.UpdateGoodsRow(const_cast<tag_TbGoods*>(static_cast<const tag_TbGoods*>(key)));
    else host_.feed.RemoveGoodsRow(static_cast<const tag_TbGoods*>(key));
  }
}

void CTbList::Refresh() {
  if (host_.prompt.MessageBox(u"要刷新吗？", u"", kMbYesNo | kMbIconQuestion) != kIdYes) return;
  if (TaskMode()) {
    host_.manager.PostTbMessage(kTbMsgAutoChanged, kAutoDropSet);
    return;
  }
  {
    WaitCursor wait;
    CRefreshTbGoods job;
    host_.jobs.RunWaitDialog(job);
  }
  // The job has nothing to do; the list itself is read again.
  ShowListType();
}

std::optional<ColumnSetFiles> CTbList::ColumnChooserFiles() const {
  std::optional<ColumnSetFiles> files = ProgramColumnSetFiles();
  if (files && !host_.resFolder.empty()) files->defaults = host_.resFolder + u"/tb_listdef.xml";
  return files;
}

void CTbList::ShowColumnChooser() {
  const GoodsReport* list = ListReport();
  const std::optional<ColumnSetFiles> files = ColumnChooserFiles();
  if (!list || !files) return;
  CGoodsColumnChooser chooser(host_.manager.ColumnSets(), list->viewIndex, *files);
  chooser.Begin();
  CColumnChooserPopup popup(this);
  const auto showEntries = [&] {
    if (const GoodsReport* shown = ListReport()) popup.SetEntries(chooser.Entries(shown->model->Columns()));
  };
  showEntries();
  // Any number of choices while the popup stays open; the sets are saved once, when it closes.
  connect(&popup, &CColumnChooserPopup::chosen, &popup, [&](int id) {
    ApplyColumnChoice(chooser, id);
    showEntries();
  });
  popup.Exec(columnButton_->mapToGlobal(QPoint(0, 0)));
  chooser.Finish();
}

void CTbList::ChooseColumn(int id) {
  const GoodsReport* list = ListReport();
  const std::optional<ColumnSetFiles> files = ColumnChooserFiles();
  if (!list || !files) return;
  CGoodsColumnChooser chooser(host_.manager.ColumnSets(), list->viewIndex, *files);
  chooser.Begin();
  ApplyColumnChoice(chooser, id);
  chooser.Finish();
}

void CTbList::ApplyColumnChoice(CGoodsColumnChooser& chooser, int id) {
  GoodsReport* list = ListReport();
  if (!list) return;
  std::optional<std::vector<ReportColumn>> columns;
  if (id == kRestoreDefaultColumns) {
    if (host_.prompt.MessageBox(u"确实要恢复默认列吗？", kCaption, kMbYesNo | kMbIconQuestion) != kIdYes) return;
    columns = chooser.ResetColumns();
  } else {
    columns = chooser.Toggle(id, list->model->Columns());
  }
  if (columns && *columns != list->model->Columns()) {
    SetColumns(*list, std::move(*columns));
    RefillListReport();
  }
}
