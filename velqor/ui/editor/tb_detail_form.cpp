// The editor page's form: values into the controls and back, the lists the controls choose from,
// and the two pickers.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <algorithm>

#include "velqor/ui/editor/form_combos.h"
#include "velqor/ui/editor/pic_viewer.h"
#include "velqor/ui/editor/property_grid.h"
#include "velqor/ui/editor/property_page.h"
#include "velqor/ui/editor/sku_dlg.h"
#include "velqor/ui/editor/tb_detail.h"
#include "velqor/ui/qt_text.h"

namespace {

// Takes the field from `now` into `into` when the controls changed it since they were `shown`.
template <typename T>
void TakeChanged(T GoodsFormValues::*field, GoodsFormValues& into, const GoodsFormValues& shown,
                 const GoodsFormValues& now) {
  if (!(now.*field == shown.*field)) into.*field = now.*field;
}

}  // namespace

// ---- values ----

void CTbDetail::SetForm(const GoodsFormValues& values) {
  given_ = values;
  {
    const QSignalBlocker quietCategory(c_.category);
    const QSignalBlocker quietProvince(c_.province);
    const QSignalBlocker quietType(c_.auctionType);
    const QSignalBlocker quietPayer(c_.freightPayer);
    c_.title->setText(ToQString(values.title));
    SelectId(c_.category, values.cid);
    SelectId(c_.province, values.provinceId);
    lists_.FillCities(values.provinceId);
    SelectId(c_.city, values.cityId);
    SelectKey(c_.stuffStatus, values.stuffStatus);
    c_.warranty->setChecked(values.hasWarranty);
    c_.invoice->setChecked(values.hasInvoice);
    SelectKey(c_.auctionType, values.auctionType);
    c_.price->setText(ToQString(values.price));
    c_.num->setText(ToQString(values.num));
    ownNum_ = values.num;
    c_.customIncrement->setChecked(values.customIncrement);
    c_.increment->setText(ToQString(values.increment));
    SelectKey(c_.freightPayer, values.freightPayer);
    c_.usePostage->setChecked(values.usePostage);
    SelectId(c_.postage, values.postageId);
    c_.fees[0]->setText(ToQString(values.postFee));
    c_.fees[1]->setText(ToQString(values.expressFee));
    c_.fees[2]->setText(ToQString(values.emsFee));
    c_.discount->setChecked(values.hasDiscount);
    c_.showcase->setChecked(values.hasShowcase);
    c_.autoRepost->setChecked(values.autoRepost);
    SelectKey(c_.validThru, values.validThru);
    SetPublish(values.publish);
    SetPickersTime(c_.listDate, c_.listTime, values.listTime);
    c_.outerId->setText(ToQString(values.outerId));
    failedReason_->setText(ToQString(values.failedText));
    sellerCids_ = values.sellerCids;
    c_.shopDirNames->setText(ToQString(values.shopDirNames));
  }
  propertyPage_->LoadCategory(values.cid);
  CBrenquilPropertyGrid& grid = propertyPage_->Grid();
  grid.ApplyProps(values.props);
  if (!values.inputPids.empty() || !values.inputStr.empty()) grid.ApplyInputValues(values.inputPids, values.inputStr);
  skuPage_->SetTable(values.sku);
  strip_->ClearPictures();
  for (size_t slot = 0; slot < values.pictures.size(); ++slot) {
    const PictureSlotValue& picture = values.pictures[slot];
    if (!picture.file.empty()) strip_->SetPicture(picture.file, static_cast<int>(slot), picture.pictureId, picture.address);
  }
  // A cleared form keeps the price controls as the first fill left them.
  if (!values.auctionType.empty()) OnAuctionTypeChange();
  // With a postage template the fees are not the record's postage.
  ShowFees(!values.usePostage);
  shown_ = ReadControls();
}

GoodsFormValues CTbDetail::ReadControls() const {
  GoodsFormValues values;
  values.title = FromQString(c_.title->text());
  values.cid = static_cast<int32_t>(IdOf(c_.category));
  values.provinceId = static_cast<int32_t>(IdOf(c_.province));
  values.cityId = static_cast<int32_t>(IdOf(c_.city));
  values.stuffStatus = KeyOf(c_.stuffStatus);
  values.hasWarranty = c_.warranty->isChecked();
  values.hasInvoice = c_.invoice->isChecked();
  values.auctionType = KeyOf(c_.auctionType);
  values.price = FromQString(c_.price->text());
  values.num = FromQString(c_.num->text());
  values.customIncrement = c_.customIncrement->isChecked();
  values.increment = FromQString(c_.increment->text());
  values.freightPayer = KeyOf(c_.freightPayer);
  values.usePostage = c_.usePostage->isChecked();
  values.postageId = static_cast<int32_t>(IdOf(c_.postage));
  values.postFee = FromQString(c_.fees[0]->text());
  values.expressFee = FromQString(c_.fees[1]->text());
  values.emsFee = FromQString(c_.fees[2]->text());
  values.hasDiscount = c_.discount->isChecked();
  values.hasShowcase = c_.showcase->isChecked();
  values.autoRepost = c_.autoRepost->isChecked();
  values.validThru = KeyOf(c_.validThru);
  values.publish = Publish();
  values.listTime = PickersTime(c_.listDate, c_.listTime);
  values.outerId = FromQString(c_.outerId->text());
  values.failedText = FromQString(failedReason_->text());
  values.sellerCids = sellerCids_;
  values.shopDirNames = FromQString(c_.shopDirNames->text());
  const CBrenquilPropertyGrid& grid = propertyPage_->Grid();
  values.props = grid.GetProps();
  values.inputPids = grid.GetInputValues(true);
  values.inputStr = grid.GetInputValues(false);
  values.freeTexts = grid.Items().FreeTexts();
  values.sku = skuPage_->Table();
  for (size_t slot = 0; slot < values.pictures.size() && static_cast<int>(slot) < strip_->SlotCount(); ++slot) {
    const tag_PicItem& item = strip_->Slot(static_cast<int>(slot));
    values.pictures[slot] = PictureSlotValue{item.file, item.pictureId, item.address};
  }
  return values;
}

GoodsFormValues CTbDetail::Values() const {
  const GoodsFormValues now = ReadControls();
  // A control that cannot show a value (a category the list lacks, props the grid does not
  // know) gives back what it was given, as long as the user left it alone.
  GoodsFormValues values = given_;
  for (auto field : {&GoodsFormValues::title, &GoodsFormValues::stuffStatus, &GoodsFormValues::auctionType,
                     &GoodsFormValues::price, &GoodsFormValues::num, &GoodsFormValues::increment,
                     &GoodsFormValues::freightPayer, &GoodsFormValues::postFee, &GoodsFormValues::expressFee,
                     &GoodsFormValues::emsFee, &GoodsFormValues::validThru, &GoodsFormValues::outerId,
                     &GoodsFormValues::failedText, &GoodsFormValues::sellerCids, &GoodsFormValues::shopDirNames,
                     &GoodsFormValues::props, &GoodsFormValues::inputPids, &GoodsFormValues::inputStr})
    TakeChanged(field, values, shown_, now);
  for (auto field : {&GoodsFormValues::cid, &GoodsFormValues::provinceId, &GoodsFormValues::cityId,
                     &GoodsFormValues::postageId})
    TakeChanged(field, values, shown_, now);
  for (auto field : {&GoodsFormValues::hasWarranty, &GoodsFormValues::hasInvoice, &GoodsFormValues::customIncrement,
                     &GoodsFormValues::usePostage, &GoodsFormValues::hasDiscount, &GoodsFormValues::hasShowcase,
                     &GoodsFormValues::autoRepost})
    TakeChanged(field, values, shown_, now);
  TakeChanged(&GoodsFormValues::publish, values, shown_, now);
  TakeChanged(&GoodsFormValues::listTime, values, shown_, now);
  TakeChanged(&GoodsFormValues::pictures, values, shown_, now);
  // Another category empties the grid, whatever its texts read like.
  if (propertyPage_->Grid().Cid() != given_.cid) {
    values.props = now.props;
    values.inputPids = now.inputPids;
    values.inputStr = now.inputStr;
  }
  // The SKU page holds the form's own table, shown from what it was given.
  values.sku = now.sku;
  // Only the free texts typed since the form was shown are the user's to answer for.
  values.freeTexts.clear();
  for (const FreeTextValue& text : now.freeTexts)
    if (std::find(shown_.freeTexts.begin(), shown_.freeTexts.end(), text) == shown_.freeTexts.end())
      values.freeTexts.push_back(text);
  return values;
}

void CTbDetail::ClearForm() { SetForm(Form().Cleared()); }

void CTbDetail::RefillIdLists() {
  const int32_t cid = static_cast<int32_t>(IdOf(c_.category));
  const int32_t postageId = static_cast<int32_t>(IdOf(c_.postage));
  lists_.FillCategoryCombo();
  lists_.FillPostageCombo();
  // A refill is not the user's choice: a list that fell to its empty entry under a value the
  // user left alone reads as that value still, and the form gives back what it was given.
  if (cid == shown_.cid) shown_.cid = static_cast<int32_t>(IdOf(c_.category));
  if (postageId == shown_.postageId) shown_.postageId = static_cast<int32_t>(IdOf(c_.postage));
}

PublishChoice CTbDetail::Publish() const {
  if (c_.publishNow->isChecked()) return PublishChoice::kNow;
  if (c_.publishTimed->isChecked()) return PublishChoice::kTimed;
  if (c_.publishInStore->isChecked()) return PublishChoice::kInStore;
  return PublishChoice::kNone;
}

void CTbDetail::SetPublish(PublishChoice choice) {
  for (QRadioButton* radio : {c_.publishNow, c_.publishTimed, c_.publishInStore}) {
    // Exclusive radios cannot all be cleared otherwise.
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(true);
  }
  if (choice == PublishChoice::kNow) c_.publishNow->setChecked(true);
  if (choice == PublishChoice::kTimed) c_.publishTimed->setChecked(true);
  if (choice == PublishChoice::kInStore) c_.publishInStore->setChecked(true);
  ShowPickers();
}

// ---- lists ----

void CTbDetail::Fill() {
  if (filled_) return;
  filled_ = true;
  fillTimer_->stop();
  lists_.Fill(goods_dict::kStuffStatus);
  if (c_.auctionType->count() > 1) {
    const QSignalBlocker quietType(c_.auctionType);
    c_.auctionType->setCurrentIndex(1);
  }
  OnAuctionTypeChange();
  ClearForm();
  SetReadOnly(true);
}

void CTbDetail::ShowShopDirs(tstring ids) {
  c_.shopDirNames->setText(ToQString(Form().ShopDirNames(ids)));
  sellerCids_ = std::move(ids);
}

// ---- pickers ----

void CTbDetail::ChooseCategory() {
  // A read-only page shows the record; choosing would reload its pages for a later save.
  if (!editing_) return;
  // Without a category the title helps find one.
  const tstring names = IdOf(c_.category) == 0 ? FromQString(c_.title->text()) : tstring();
  const int32_t chosen = lists_.ChooseCategory(this, names);
  if (chosen == 0) return;
  skuPage_->LoadCategory(chosen);
  propertyPage_->LoadCategory(chosen);
}

void CTbDetail::ChooseShopDirs() {
  if (std::optional<tstring> ids = lists_.ChooseShopDirs(this, sellerCids_, !editing_)) ShowShopDirs(std::move(*ids));
}
