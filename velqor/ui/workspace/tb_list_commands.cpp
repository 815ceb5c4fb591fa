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
#include "velqor/ui/workspace/delete_goods_job.h"
#include "velqor/ui/workspace/records_command.h"
#include "velqor/ui/command_ids.h"

using namespace workspace_ids;

namespace {

constexpr char16_t kCaption[] = u"提示";
// A command over the ticked rows with none ticked.
constexpr char16_t kTickGoodsFirst[] = u"请选中要操作的宝贝！";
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
  // From the last row to the first.
  const std::vector<tag_TbGoods*> reversed(records.rbegin(), records.rend());
  if (fromQueue) {
    // Upload states change in place: on this thread, a slice at a time.
    CRecordsCommand command(
        *account, std::vector<const void*>(reversed.begin(), reversed.end()),
        [&](tag_TbGoods& record) {
          const int done = type == kListWaiting ? host_.manager.Queue().CancelGoodsUpload(&record, account)
                                                : host_.manager.Queue().ResetFailedUpload(&record);
          if (done) host_.feed.UpdateGoodsRow(&record);  // it no longer belongs to the list
          else ++failed;
        },
        &host_.feed, host_.commandPace);
    host_.jobs.RunSliced(command);
  } else if (reversed.size() == 1) {
    // One record as the editor saves one: at once.
    DeleteGoodsOfList(host_.manager.Goods(), account, reversed.front(), host_.feed);
  } else {
    // Many: their files are deleted on a job's thread, the window showing how far it got.
    CDeleteGoodsJob job(host_.manager.Goods(), account, reversed, host_.feed);
    host_.jobs.RunWaitDialog(job);
  }
  // The rows the job's thread reported go now, with those of records that were gone before the
  // command (the goods are read once, not once a row).
  host_.feed.Drain();
  {
    CGoodsListFeed::DeferScope batch(host_.feed);
    const std::vector<const void*> stillChecked = CheckedKeys();
    const std::unordered_set<const void*> live = KeySet(LiveRecords(stillChecked));
    for (const void* key : stillChecked)
      if (!live.count(key)) host_.feed.RemoveGoodsRow(static_cast<const tag_TbGoods*>(key));
  }
  host_.feed.Drain();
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
  // Nothing ticked: the seller is told why nothing happens, as the batch button tells it.
  if (CheckedKeys().empty()) {
    host_.prompt.MessageBox(kTickGoodsFirst, u"", kMbOk | kMbIconInformation);
    return;
  }
  const std::vector<tag_TbGoods*> records = LiveRecords(CheckedKeys());
  std::vector<const void*> eligible;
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
  if (!account) return;
  int queued = 0;
  // Each record is stamped and queued on this thread, a slice at a time; the rows of a slice are
  // redrawn together.
  CRecordsCommand command(
      *account, std::move(eligible),
      [&](tag_TbGoods& record) {
        const int done = listingOnly ? host_.manager.Queue().QueueGoodsListing(account, &record)
                                     : host_.manager.Queue().QueueGoodsUpload(account, &record);
        if (!done) return;
        ++queued;
        host_.feed.UpdateGoodsRow(&record);
      },
      &host_.feed, host_.commandPace);
  const int result = host_.jobs.RunSliced(command);
  if (result == 1 && queued == 0) host_.prompt.MessageBox(u"操作好像都失败了！", u"", kMbOk);
}

void CTbList::MoveHotlinkedImages() {
  MoveHotlinkedImagesOf(host_.manager, host_.prompt, host_.jobs, LiveRecords(CheckedKeys()));
}

void CTbList::BatchModify() {
  const std::vector<const void*> checked = CheckedKeys();
  if (checked.empty()) {
    host_.prompt.MessageBox(kTickGoodsFirst, u"", kMbOk | kMbIconInformation);
    return;
  }
  if (!host_.runBatchDialog) return;
  const GoodsReport* list = ListReport();
  if (!list || !host_.runBatchDialog(LiveRecords(checked), list->viewIndex)) return;
  tag_TbUser* account = host_.manager.Accounts().Current();
  if (!account) return;
  // Checked rows whose records still belong to the list are drawn again and stay checked; the
  // others go. A slice at a time: every row is made anew from its record.
  CRecordsCommand redraw(
      *account, checked, [&](tag_TbGoods& record) { host_.feed.UpdateGoodsRow(&record); }, &host_.feed,
      host_.commandPace);
  redraw.OnGone([&](const void* key) { host_.feed.RemoveGoodsRow(static_cast<const tag_TbGoods*>(key)); });
  host_.jobs.RunSliced(redraw);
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
