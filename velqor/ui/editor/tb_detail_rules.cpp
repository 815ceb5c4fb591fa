// The editor page's controls as the mode and each other say: read-only or editing, the price
// controls of the auction type, the postage controls of the freight payer and the template tick,
// the list-time pickers of the publish radios.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>

#include "velqor/ui/editor/form_combos.h"
#include "velqor/ui/editor/pic_viewer.h"
#include "velqor/ui/editor/property_page.h"
#include "velqor/ui/editor/sku_dlg.h"
#include "velqor/ui/editor/sku_quantity_rule.h"
#include "velqor/ui/editor/tb_detail.h"
#include "velqor/ui/qt_text.h"

// Wires the controls to the rules below. SetForm blocks the signals of category, province, auction
// type and freight payer while it fills them, so these slots run only on the user's changes, and
// SetForm applies the price and fee rules itself.
void CTbDetail::Connect() {
  const auto changed = &QComboBox::currentIndexChanged;
  connect(c_.province, changed, this, &CTbDetail::OnProvinceChanged);
  connect(c_.category, changed, this, &CTbDetail::OnCategoryChanged);
  connect(c_.auctionType, changed, this, &CTbDetail::OnAuctionTypeChange);
  // A payer change reapplies FreightRules with the template tick as it stands; clicking the tick
  // alone applies PostageRules.
  connect(c_.freightPayer, changed, this, [this] {
    ApplyFreight(CGoodsForm::FreightRules(KeyOf(c_.freightPayer), c_.usePostage->isChecked()));
  });
  connect(c_.usePostage, &QCheckBox::clicked, this,
          [this](bool checked) { ApplyFreight(CGoodsForm::PostageRules(checked)); });
  connect(c_.chooseCategory, &QToolButton::clicked, this, &CTbDetail::ChooseCategory);
  connect(c_.chooseShopDirs, &QToolButton::clicked, this, &CTbDetail::ChooseShopDirs);
  // clicked fires only on the user's click, not on SetPublish's setChecked, which is why
  // SetPublish calls ShowPickers itself.
  connect(c_.publishNow, &QRadioButton::clicked, this, [this] { EnablePickers(false); ShowPickers(); });
  connect(c_.publishInStore, &QRadioButton::clicked, this, [this] { EnablePickers(false); ShowPickers(); });
  connect(c_.publishTimed, &QRadioButton::clicked, this, [this] { EnablePickers(true); ShowPickers(); });
  connect(c_.customIncrement, &QCheckBox::clicked, this, &CTbDetail::OnCustomIncrementClicked);
  // textEdited fires only on typing, never on setText, so ownNum_ keeps the seller's own figure
  // and not the SKU sum that ShowSkuQuantity writes into the box.
  connect(c_.num, &QLineEdit::textEdited, this, [this](const QString& text) { ownNum_ = FromQString(text); });
  connect(skuPage_, &CSkuDlg::SkusChanged, this, &CTbDetail::ShowSkuQuantity);
}

// Order matters: the general enable and read-only pass comes first, then the freight rules may
// override the fees, tick and postage list, and read-only mode finally forces all of them off.
void CTbDetail::SetReadOnly(bool readOnly) {
  const bool editable = !readOnly;
  for (QWidget* control : std::initializer_list<QWidget*>{
           c_.category, c_.chooseCategory, c_.province, c_.city, c_.stuffStatus, c_.auctionType, c_.freightPayer,
           c_.validThru, c_.postage, c_.chooseShopDirs, c_.warranty, c_.invoice, c_.customIncrement, c_.usePostage,
           c_.discount, c_.showcase, c_.publishNow, c_.publishInStore, c_.publishTimed, c_.autoRepost, c_.listDate,
           c_.listTime})
    control->setEnabled(editable);
  for (QLineEdit* edit : {c_.title, c_.price, c_.num, c_.outerId, c_.fees[0], c_.fees[1], c_.fees[2]})
    edit->setReadOnly(readOnly);
  // The names box is never typed in, only filled by ShowShopDirs from the picker.
  c_.shopDirNames->setReadOnly(true);
  // Fees are shown first so that ApplyFreight's feesShown, when it has one, decides last.
  ShowFees(true);

  skuPage_->EnableEditing(editable);
  propertyPage_->SetEditingEnabled(editable);

  ApplyFreight(CGoodsForm::FreightRules(KeyOf(c_.freightPayer), c_.usePostage->isChecked()));
  // Typed only while editing with the tick set.
  c_.increment->setReadOnly(readOnly || !c_.customIncrement->isChecked());

  // While editing and PickersEnabled gives no answer, the pickers keep the enabled state the first
  // loop gave them.
  if (readOnly) {
    for (QLineEdit* fee : c_.fees) fee->setReadOnly(true);
    c_.usePostage->setEnabled(false);
    c_.postage->setEnabled(false);
    EnablePickers(false);
  } else if (const std::optional<bool> pickers = CGoodsForm::PickersEnabled(Publish())) {
    EnablePickers(*pickers);
  }
  strip_->setEnabled(editable);
  strip_->update();
  // ShowSkuQuantity reads editing_, not readOnly, so the quantity box follows editing_ as it
  // stands at this call.
  ShowSkuQuantity();
}

void CTbDetail::OnAuctionTypeChange() {
  const AuctionTypeView view = CGoodsForm::AuctionTypeViewOf(KeyOf(c_.auctionType));
  // Without a label text the label keeps the text it had.
  if (view.priceLabel) c_.priceLabel->setText(ToQString(*view.priceLabel));
  for (QWidget* control : std::initializer_list<QWidget*>{c_.priceLabel, c_.price, c_.priceUnit, c_.numLabel, c_.num})
    control->setVisible(view.priceShown);
  for (QWidget* control : std::initializer_list<QWidget*>{c_.customIncrement, c_.increment, c_.incrementUnit})
    control->setVisible(view.incrementShown);
}

void CTbDetail::ApplyFreight(const FreightControls& controls) {
  // An empty postageCheckEnabled or feesShown leaves that control as it is; the list's enabled
  // state and the fees' read-only state are always set.
  if (controls.postageCheckEnabled) c_.usePostage->setEnabled(*controls.postageCheckEnabled);
  c_.postage->setEnabled(controls.postageListEnabled);
  for (QLineEdit* fee : c_.fees) fee->setReadOnly(controls.feesReadOnly);
  if (controls.feesShown) ShowFees(*controls.feesShown);
}

void CTbDetail::ShowFees(bool shown) {
  for (QLineEdit* fee : c_.fees) fee->setVisible(shown);
  for (QLabel* label : c_.feeLabels) label->setVisible(shown);
}

void CTbDetail::EnablePickers(bool enabled) {
  c_.listDate->setEnabled(enabled);
  c_.listTime->setEnabled(enabled);
}

void CTbDetail::ShowPickers() {
  const bool shown = CGoodsForm::PickersShown(Publish());
  c_.listDate->setVisible(shown);
  c_.listTime->setVisible(shown);
}

void CTbDetail::OnCategoryChanged() {
  const int32_t cid = static_cast<int32_t>(IdOf(c_.category));
  // Both pages reload for whatever id the list now gives, the empty entry's included.
  skuPage_->LoadCategory(cid);
  propertyPage_->LoadCategory(cid);
}

// Only the city list is refilled here; the chosen city is not set again.
void CTbDetail::OnProvinceChanged() { lists_.FillCities(static_cast<int32_t>(IdOf(c_.province))); }

void CTbDetail::ShowSkuQuantity() {
  const CSkuQuantityRule::EditorQuantity quantity = CSkuQuantityRule::ForEditor(ownNum_, skuPage_->Table().Quantities());
  // The text is set only when it differs, since setText resets the box's cursor and undo history.
  if (c_.num->text() != ToQString(quantity.text)) c_.num->setText(ToQString(quantity.text));
  c_.num->setReadOnly(!editing_ || quantity.countedBySkus);
  // Greyed as well: a read-only box looks like one to type in, and the tip says why it is not.
  c_.num->setEnabled(!quantity.countedBySkus);
  c_.num->setToolTip(quantity.countedBySkus ? ToQString(CSkuQuantityRule::kCountedBySkusTip) : QString());
}

void CTbDetail::OnCustomIncrementClicked() {
  // The same rule as in SetReadOnly: typed only while editing with the tick set.
  c_.increment->setReadOnly(!editing_ || !c_.customIncrement->isChecked());
}
