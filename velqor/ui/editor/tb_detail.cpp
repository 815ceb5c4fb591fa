#include "velqor/ui/editor/tb_detail.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>
#include <mutex>

#include "platform/format.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/store_view.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/editor/pic_viewer.h"
#include "velqor/ui/editor/property_page.h"
#include "velqor/ui/editor/sku_dlg.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/workspace/mini_button_bar.h"

using namespace editor_ids;

namespace {

// Loading a record may fetch the category tree and a category's properties from the marketplace.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

QTimer* SingleShotTimer(QObject* owner, int id, int delayMs) {
  auto* timer = new QTimer(owner);
  timer->setObjectName(IdName(id));
  timer->setSingleShot(true);
  timer->setInterval(delayMs);
  return timer;
}

}  // namespace

CTbDetail::CTbDetail(DetailHost host, QWidget* parent)
    : CEditorPage(parent),
      host_(std::move(host)),
      services_{[&tables = host_.tables](int32_t cid) { return tables.GetTbRes(cid); },
                &host_.prompt,
                &host_.files,
                &host_.jobs,
                [&manager = host_.manager] { return manager.Link(); },
                [&manager = host_.manager] { return manager.IsLoggedIn(); },
                host_.chooseSpacePicture},
      lists_(c_, GoodsFormListsHost{host_.manager, host_.prompt, host_.tables, host_.resources, host_.reloadClassTrees}),
      fillTimer_(SingleShotTimer(this, kIdFillTimer, kFillDelayMs)),
      loadTimer_(SingleShotTimer(this, kIdLoadTimer, kLoadDelayMs)) {
  auto* form = new QWidget(this);
  c_ = BuildGoodsFormControls(form);
  // A title is refused at save when too long, never cut while typed or shown.
  c_.title->setMaxLength(std::numeric_limits<int>::max());
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(IdName(kIdGoodsTabs));
  propertyPage_ = new CTbPropertyDlg(services_, tabs_);
  skuPage_ = new CSkuDlg(services_, tabs_);
  tabs_->addTab(propertyPage_, QStringLiteral("宝贝细节参数"));
  tabs_->addTab(skuPage_, QStringLiteral("宝贝销售属性"));
  tabs_->setCurrentIndex(0);
  strip_ = new CPicViewer(services_, kIdItemPictureStrip, this);
  strip_->SetSlotCount(static_cast<int>(GoodsFormValues::kPictureSlots));
  strip_->setFixedSize(strip_->sizeHint());
  failedReason_ = new QLineEdit(this);
  failedReason_->setObjectName(IdName(kIdFailedReason));
  failedReason_->setReadOnly(true);
  failedReason_->setFrame(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(form);
  layout->addWidget(tabs_, 1);
  layout->addWidget(strip_, 0, Qt::AlignLeft);
  layout->addWidget(failedReason_);

  Connect();
  connect(fillTimer_, &QTimer::timeout, this, &CTbDetail::Fill);
  connect(loadTimer_, &QTimer::timeout, this, &CTbDetail::LoadNow);
  fillTimer_->start();
}

CTbDetail::~CTbDetail() = default;

// ---- the container's operations ----

void CTbDetail::ShowGoods(int64_t id) {
  SetGoodsId(id);
  loadTimer_->start();
}

bool CTbDetail::HoldsGoods(int64_t numIid) const { return numIid != 0 && goodsId_.load() == numIid; }

void CTbDetail::SetGoodsId(int64_t id) { goodsId_.store(id); }

void CTbDetail::LoadNow() {
  loadTimer_->stop();
  Fill();
  // A record the account no longer holds leaves nothing to show, and nothing to edit.
  if (!ShowRecord(goodsId_.load())) SetGoodsId(0);
  UpdateButtons(buttons_);
}

bool CTbDetail::BeginEdit(EditMode mode, CTbMiniBtnBar* buttons) {
  if (buttons) buttons_ = buttons;
  Fill();
  if (editing_ && !AskToEndEditing()) return false;
  // A load still waiting would put the shown record over the form being edited.
  loadTimer_->stop();
  if (mode == EditMode::kEdit) {
    // The edit starts from the record as the store holds it now, not as it was when the form
    // was filled: an upload that ended since moved its state and list time, which the publish
    // radios follow. A record gone meanwhile leaves nothing to edit.
    LoadNow();
    if (goodsId_.load() == 0) return false;
  }
  editing_ = true;
  if (mode == EditMode::kNew) {
    SetGoodsId(0);
    SetForm(Form().NewRecord());
  }
  SetReadOnly(false);
  UpdateButtons(buttons_);
  return true;
}

bool CTbDetail::LeaveEditMode() { return !editing_ || AskToEndEditing(); }

bool CTbDetail::AskToEndEditing() {
  const tstring question = platform::Format(kSaveQuestion, goodsId_.load() != 0 ? u"修改" : u"添加");
  const int answer = AskUser(services_, this, question, u"提示", kMbYesNoCancel | kMbIconQuestion);
  if (answer == kIdCancel) return false;
  if (answer == kIdYes && !SaveRecord()) return false;
  EndEditing();
  return true;
}

void CTbDetail::EndEditing() {
  editing_ = false;
  SetReadOnly(true);
}

bool CTbDetail::QueuedFromOtherThread(void (CTbDetail::*call)()) {
  if (QThread::currentThread() == thread()) return false;
  // Widgets are touched on their own thread only; Qt drops the call if the page goes first.
  QMetaObject::invokeMethod(this, [this, call] { (this->*call)(); }, Qt::QueuedConnection);
  return true;
}

void CTbDetail::CancelEdit() {
  if (QueuedFromOtherThread(&CTbDetail::CancelEdit)) return;
  // The record is read again, also when it was only shown: the store cancels when it removed it.
  if (goodsId_.load() != 0) loadTimer_->start();
  else if (editing_) ClearForm();
  EndEditing();
  UpdateButtons(buttons_);
}

void CTbDetail::UpdateButtons(CTbMiniBtnBar* buttons) {
  if (buttons) buttons_ = buttons;
  if (!buttons_) return;
  using namespace workspace_ids;
  const auto enable = [this](int id, bool on) {
    if (QToolButton* button = buttons_->Button(id)) button->setEnabled(on);
  };
  enable(kNew, !editing_);
  enable(kSave, editing_);
  enable(kCancel, editing_);
  enable(kEdit, !editing_ && goodsId_.load() != 0);
}

bool CTbDetail::SaveRecord() {
  // Without an account there is no store to save into.
  tag_TbUser* account = host_.manager.Accounts().Current();
  if (!account) return false;
  tag_TbGoods* old = nullptr;
  // The record the page was opened on, also when its upload gave it the marketplace's id since.
  std::unique_ptr<tag_TbGoods> base = host_.manager.Goods().CopyUserGoods(account, goodsId_.load(), &old);
  if (goodsId_.load() != 0 && !old &&
      AskUser(services_, this, kDeletedQuestion, u"", kMbYesNo | kMbIconQuestion) != kIdYes) {
    return false;
  }
  CGoodsStore::AccountGoods goodsAccount(host_.manager.Goods(), *account);
  const CGoodsForm form(Sources(account, &goodsAccount));
  tstring failure;
  // What the seller left as the form showed it keeps the record's own value as the record holds
  // it now, also where an upload that ended since changed it (the listing of goods in the stock).
  std::unique_ptr<tag_TbGoods> record = form.Save(Values(), std::move(base), &failure, &given_);
  if (!record) {
    // Refused or not storable: the form stays as typed, and editing goes on.
    if (!failure.empty()) AskUser(services_, this, failure, u"提示", kMbOk | kMbIconWarning);
    return false;
  }
  const int64_t id = record->numIidNumber;
  const tstring title = record->title;
  // A record the store could not write is told there, at every save; it is kept and written
  // again later, so the record is not announced as added.
  bool written = false;
  const tag_TbGoods* stored =
      host_.manager.Goods().StoreGoods(old, std::move(record), CGoodsStore::Tell::kAlways, &written);
  if (!stored) return false;
  SetGoodsId(id);
  EndEditing();
  // The form shows the record as the store now holds it.
  ShowRecord(id);
  if (!old && written) AskUser(services_, this, kAddedText, u"提示", kMbOk | kMbIconInformation);
  // A changed record has no box of its own: the status line says it is on the disk.
  if (old && written)
    if (IStoreView* view = host_.manager.Accounts().View()) view->ShowStatusText(platform::Format(kSavedText, title));
  UpdateButtons(buttons_);
  return true;
}

bool CTbDetail::ShowRecord(int64_t id) {
  tag_TbUser* account = host_.manager.Accounts().Current();
  const std::unique_ptr<tag_TbGoods> record = host_.manager.Goods().CopyUserGoods(account, id);
  if (!record) {
    ClearForm();
    return false;
  }
  // A record that took its marketplace id since is held by that id from now on.
  if (record->numIidNumber != id && goodsId_.load() == id) SetGoodsId(record->numIidNumber);
  WaitCursor wait;
  lists_.AddGoodsClass(record->cid);
  SetForm(Form().Load(*record));
  return true;
}

void CTbDetail::RefreshLists() {
  if (QueuedFromOtherThread(&CTbDetail::RefreshLists)) return;
  if (!filled_) return;  // the first fill reads them
  RefillIdLists();
  ShowShopDirs(sellerCids_);
}

// ---- the form's sources ----

GoodsFormSources CTbDetail::Sources(tag_TbUser* account, IGoodsAccount* goodsAccount) const {
  GoodsFormSources sources;
  sources.dict = host_.resources.GetGoodsDict();
  sources.tables = &host_.tables;
  sources.tbRes = services_.tbRes;
  sources.resources = &host_.resources;
  sources.pictures = &host_.manager.Pictures();
  sources.account = account;
  sources.goodsAccount = goodsAccount;
  return sources;
}

CGoodsForm CTbDetail::Form() const { return CGoodsForm(Sources(host_.manager.Accounts().Current(), nullptr)); }

CEditorPage* MakeEditorPage(QWidget* parent, IPrompt& prompt, IFileChooser& files, IJobRunner& jobs,
                            std::function<void()> reloadClassTrees,
                            std::function<std::optional<tstring>(QWidget*)> chooseSpacePicture) {
  return new CTbDetail(DetailHost{TbManager(), prompt, files, jobs, TbResMgr(), ResMgr(), std::move(reloadClassTrees),
                                  std::move(chooseSpacePicture)},
                       parent);
}
