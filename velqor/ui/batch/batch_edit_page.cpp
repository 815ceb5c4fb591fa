#include "velqor/ui/batch/batch_edit_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "velqor/foundation/program_clock.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/store_view.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/editor/form_combos.h"
#include "velqor/ui/editor/pic_viewer.h"
#include "velqor/ui/editor/property_grid.h"
#include "velqor/ui/editor/property_page.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/widgets/unchanged_tick_style.h"

using namespace editor_ids;

namespace {

// A three-state box: nothing while undetermined ("leave the field alone").
std::optional<bool> StateOf(const QCheckBox* box) {
  switch (box->checkState()) {
    case Qt::Checked: return true;
    case Qt::Unchecked: return false;
    default: return std::nullopt;
  }
}

// A tristate box counts as ticked only when fully checked.
bool Ticked(const QCheckBox* box) { return box->checkState() == Qt::Checked; }

BatchListing ListingOf(const GoodsFormControls& c) {
  if (c.publishNow->isChecked()) return BatchListing::kNow;
  if (c.publishInStore->isChecked()) return BatchListing::kInStock;
  if (c.publishTimed->isChecked()) return BatchListing::kTimed;
  return BatchListing::kNone;
}

// The shortcut bar's trees read again (they show the goods classes) through the window's store
// view, after the form added a class.
GoodsFormListsHost ListsHost(const BatchEditHost& host) {
  return GoodsFormListsHost{host.manager, host.prompt, host.tables, host.resources, [&manager = host.manager] {
                              if (IStoreView* view = manager.Accounts().View()) view->ReloadPaneTrees();
                            }};
}

}  // namespace

CTbBatchEdit::CTbBatchEdit(const BatchEditHost& host, QWidget* parent)
    : QWidget(parent),
      host_(host),
      services_{[&tables = host_.tables](int32_t cid) { return tables.GetTbRes(cid); },
                &host_.prompt,
                nullptr,
                &host_.jobs,
                [&manager = host_.manager] { return manager.Link(); },
                [&manager = host_.manager] { return manager.IsLoggedIn(); },
                {}},
      lists_(c_, ListsHost(host_)),
      fillTimer_(new QTimer(this)) {
  setObjectName(IdName(batch_ids::kBatchEditPage));
  auto* form = new QWidget(this);
  c_ = BuildGoodsFormControls(form, GoodsFormKind::kBatch);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(IdName(kIdGoodsTabs));
  propertyPage_ = new CTbPropertyDlg(services_, tabs_);
  tabs_->addTab(propertyPage_, QStringLiteral("宝贝细节参数"));
  // Pictures are each record's own: the strip is there, but neither shown nor used.
  strip_ = new CPicViewer(services_, kIdItemPictureStrip, this);
  strip_->setEnabled(false);
  strip_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* hint = new QLabel(QString::fromUtf16(kBatchTickHint), this);
  hint->setObjectName(QStringLiteral("batchTickHint"));
  hint->setContentsMargins(4, 2, 4, 0);
  hint->setWordWrap(true);
  layout->addWidget(hint);
  layout->addWidget(form);
  layout->addWidget(tabs_, 1);

  Connect();
  // The form is as it opens from the start, not once the lists are filled: the seller can tick,
  // choose a listing and set its time before that, and a first state set by the fill would undo
  // those changes (and "保存" fills first). Meanwhile no box shows a tick nor the pickers a time
  // that is not what "保存" would write.
  // Undetermined, a box changes nothing: it shows a dash, and its tooltip says what its state does.
  auto* unchanged = new CUnchangedTickStyle(this);
  for (QCheckBox* box : {c_.warranty, c_.invoice, c_.discount, c_.showcase, c_.usePostage, c_.customIncrement,
                         c_.autoRepost}) {
    box->setStyle(unchanged);
    connect(box, &QCheckBox::stateChanged, box,
            [box] { box->setToolTip(ToQString(BatchTickMeaning(FromQString(box->text()), StateOf(box)))); });
    box->setCheckState(Qt::PartiallyChecked);
  }
  SetPickersTime(c_.listDate, c_.listTime, ParseDateTime(FormatTime(ProgramClockNow())));
  FollowControls();
  fillTimer_->setObjectName(IdName(kIdFillTimer));
  fillTimer_->setSingleShot(true);
  fillTimer_->setInterval(kFillDelayMs);
  connect(fillTimer_, &QTimer::timeout, this, &CTbBatchEdit::Fill);
  fillTimer_->start();
}

CTbBatchEdit::~CTbBatchEdit() = default;

void CTbBatchEdit::Connect() {
  const auto changed = &QComboBox::currentIndexChanged;
  connect(c_.province, changed, this, [this] { lists_.FillCities(static_cast<int32_t>(IdOf(c_.province))); });
  connect(c_.category, changed, this, &CTbBatchEdit::OnCategoryChanged);
  connect(c_.auctionType, changed, this, &CTbBatchEdit::OnAuctionTypeChange);
  connect(c_.freightPayer, changed, this, &CTbBatchEdit::ApplyFreight);
  connect(c_.usePostage, &QCheckBox::clicked, this, &CTbBatchEdit::OnPostageClicked);
  connect(c_.customIncrement, &QCheckBox::clicked, this, &CTbBatchEdit::OnCustomIncrementClicked);
  connect(c_.chooseCategory, &QToolButton::clicked, this, &CTbBatchEdit::ChooseCategory);
  connect(c_.chooseShopDirs, &QToolButton::clicked, this, &CTbBatchEdit::ChooseShopDirs);
  for (QRadioButton* radio : {c_.publishNow, c_.publishInStore, c_.publishTimed})
    connect(radio, &QRadioButton::clicked, this, &CTbBatchEdit::EnablePickers);
}

void CTbBatchEdit::Fill() {
  if (filled_) return;
  filled_ = true;
  fillTimer_->stop();
  // Only the lists: ticks, texts, radios and the pickers' time may be the seller's already.
  lists_.Fill(kStuffStatusList);
  FollowControls();
}

// ---- the controls' rules ----

void CTbBatchEdit::FollowControls() {
  OnAuctionTypeChange();
  ApplyFreight();
  OnCustomIncrementClicked();
  EnablePickers();
}

void CTbBatchEdit::OnAuctionTypeChange() {
  const tstring type = KeyOf(c_.auctionType);
  AuctionTypeView view = CGoodsForm::AuctionTypeViewOf(type);
  // Without a type chosen each record keeps its own, and price and quantity can still be set.
  if (type.empty()) view.priceShown = true;
  if (view.priceLabel) c_.priceLabel->setText(ToQString(*view.priceLabel));
  for (QWidget* control : std::initializer_list<QWidget*>{c_.priceLabel, c_.price, c_.priceUnit, c_.numLabel, c_.num})
    control->setVisible(view.priceShown);
  for (QWidget* control : std::initializer_list<QWidget*>{c_.customIncrement, c_.increment, c_.incrementUnit})
    control->setVisible(view.incrementShown);
}

void CTbBatchEdit::ApplyFreight() {
  const FreightControls controls = BatchFreightRules(KeyOf(c_.freightPayer), Ticked(c_.usePostage));
  if (controls.postageCheckEnabled) c_.usePostage->setEnabled(*controls.postageCheckEnabled);
  c_.postage->setEnabled(controls.postageListEnabled);
  for (QLineEdit* fee : c_.fees) fee->setReadOnly(controls.feesReadOnly);
}

void CTbBatchEdit::OnPostageClicked() {
  for (QLineEdit* fee : c_.fees) fee->setReadOnly(Ticked(c_.usePostage));
}

void CTbBatchEdit::OnCustomIncrementClicked() { c_.increment->setReadOnly(!Ticked(c_.customIncrement)); }

void CTbBatchEdit::EnablePickers() {
  const bool enabled = c_.publishTimed->isChecked();
  c_.listDate->setEnabled(enabled);
  c_.listTime->setEnabled(enabled);
}

void CTbBatchEdit::OnCategoryChanged() { propertyPage_->LoadCategory(static_cast<int32_t>(IdOf(c_.category))); }

// ---- pickers ----

void CTbBatchEdit::ChooseCategory() {
  Fill();
  const int32_t chosen = lists_.ChooseCategory(this, u"");
  if (chosen != 0) propertyPage_->LoadCategory(static_cast<int32_t>(IdOf(c_.category)));
}

void CTbBatchEdit::ChooseShopDirs() {
  std::optional<tstring> ids = lists_.ChooseShopDirs(this, sellerCids_.value_or(tstring()), false);
  if (!ids) return;
  // Nothing ticked is no choice: the records keep their directories.
  if (ids->empty()) {
    sellerCids_.reset();
    c_.shopDirNames->clear();
    return;
  }
  GoodsFormSources sources;
  sources.tables = &host_.tables;
  sources.account = host_.manager.Accounts().Current();
  c_.shopDirNames->setText(ToQString(CGoodsForm(sources).ShopDirNames(*ids)));
  sellerCids_ = std::move(ids);
}

// ---- values ----

BatchFormValues CTbBatchEdit::FormValues() {
  Fill();
  BatchFormValues v;
  v.title = FromQString(c_.title->text());
  v.postFee = FromQString(c_.fees[0]->text());
  v.expressFee = FromQString(c_.fees[1]->text());
  v.emsFee = FromQString(c_.fees[2]->text());
  v.price = FromQString(c_.price->text());
  v.num = FromQString(c_.num->text());
  v.hasWarranty = StateOf(c_.warranty);
  v.hasInvoice = StateOf(c_.invoice);
  v.stuffStatusKey = KeyOf(c_.stuffStatus);
  v.freightPayerKey = KeyOf(c_.freightPayer);
  v.cid = static_cast<int32_t>(IdOf(c_.category));
  v.provinceId = static_cast<int32_t>(IdOf(c_.province));
  v.cityId = static_cast<int32_t>(IdOf(c_.city));
  const CBrenquilPropertyGrid& grid = propertyPage_->Grid();
  v.props = grid.GetProps();
  v.inputPids = grid.GetInputValues(true);
  v.inputStr = grid.GetInputValues(false);
  v.hasDiscount = StateOf(c_.discount);
  v.hasShowcase = StateOf(c_.showcase);
  v.auctionTypeKey = KeyOf(c_.auctionType);
  v.sellerCids = sellerCids_.value_or(tstring());
  v.usePostage = StateOf(c_.usePostage);
  v.postageId = static_cast<int32_t>(IdOf(c_.postage));
  v.autoRepost = StateOf(c_.autoRepost);
  v.customIncrement = StateOf(c_.customIncrement);
  v.increment = FromQString(c_.increment->text());
  v.validThruKey = KeyOf(c_.validThru);
  v.listing = ListingOf(c_);
  v.listDate = PickersTime(c_.listDate, c_.listTime);
  v.listTime = v.listDate;
  return v;
}

BatchFormSources CTbBatchEdit::FormSources() const {
  return BatchFormSources{host_.resources.GetGoodsDict(), host_.tables.GetZoneTable()};
}
