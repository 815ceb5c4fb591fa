/*
 * Creates the goods field form's controls as children of a form widget, names each one by its
 * command id, and lays them out in eight rows of a vertical layout. In the batch kind, the listed
 * check boxes take a third state and the outer-id pair is hidden. Two helpers move one point in
 * time between the date and time pickers and a SystemTime, field by field.
 */
#include "velqor/ui/editor/goods_form_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/qt_text.h"

using namespace editor_ids;

namespace {

// Default minimum width of a combo box; most combos here pass their own width.
constexpr int kComboWidth = 110;
// Fixed width of the price, quantity and increment edits.
constexpr int kMoneyWidth = 70;

// Returns the same pointer it was given, so a control can be created and named in one expression.
template <typename Control>
Control* Named(Control* control, int id) {
  control->setObjectName(IdName(id));
  return control;
}

QLabel* Label(QWidget* form, const char* text) { return new QLabel(QString::fromUtf8(text), form); }

// The size policy keeps the combo's width from growing with its longest entry, so the minimum
// width set here is what the row lays out.
QComboBox* Combo(QWidget* form, int id, int width = kComboWidth) {
  auto* combo = Named(new QComboBox(form), id);
  combo->setMinimumWidth(width);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return combo;
}

// A width of 0 or less sets no fixed width, so the edit takes whatever width its row gives it.
QLineEdit* Edit(QWidget* form, int id, int width = 0) {
  auto* edit = Named(new QLineEdit(form), id);
  if (width > 0) edit->setFixedWidth(width);
  return edit;
}

QToolButton* PickerButton(QWidget* form, int id) {
  auto* button = Named(new QToolButton(form), id);
  button->setText(QStringLiteral("..."));
  return button;
}

// Adds the widgets to a new horizontal layout in the order given and appends that layout to
// `rows`. The trailing stretch packs the widgets to the left. The row is returned so a caller can
// append more widgets or set stretch factors.
QHBoxLayout* Row(QVBoxLayout* rows, std::initializer_list<QWidget*> widgets, bool stretch = true) {
  auto* row = new QHBoxLayout;
  for (QWidget* widget : widgets) row->addWidget(widget);
  if (stretch) row->addStretch(1);
  rows->addLayout(row);
  return row;
}

}  // namespace

GoodsFormControls BuildGoodsFormControls(QWidget* form, GoodsFormKind kind) {
  // Value-initialised, so every pointer starts null until it is assigned below.
  GoodsFormControls c{};
  c.title = Edit(form, kIdTitle);
  c.category = Combo(form, kIdCategory, 200);
  c.chooseCategory = PickerButton(form, kIdChooseCategory);
  c.shopDirNames = Edit(form, kIdShopDirNames);
  // The user cannot type into this edit; only code sets its text.
  c.shopDirNames->setReadOnly(true);
  c.chooseShopDirs = PickerButton(form, kIdChooseShopDirs);
  c.province = Combo(form, kIdProvince, 80);
  c.city = Combo(form, kIdCity, 80);
  c.stuffStatus = Combo(form, kIdStuffStatus, 80);
  c.warranty = Named(new QCheckBox(QStringLiteral("有保修"), form), kIdWarranty);
  c.invoice = Named(new QCheckBox(QStringLiteral("有发票"), form), kIdInvoice);
  c.auctionType = Combo(form, kIdAuctionType, 80);
  c.priceLabel = Named(Label(form, "一口价"), kIdPriceLabel);
  c.price = Edit(form, kIdPrice, kMoneyWidth);
  c.priceUnit = Named(Label(form, "元"), kIdPriceUnit);
  c.numLabel = Named(Label(form, "数量"), kIdNumLabel);
  c.num = Edit(form, kIdNum, kMoneyWidth);
  c.customIncrement = Named(new QCheckBox(QStringLiteral("自定义加价幅度"), form), kIdCustomIncrement);
  c.increment = Edit(form, kIdIncrement, kMoneyWidth);
  c.incrementUnit = Named(Label(form, "元"), kIdIncrementUnit);
  c.freightPayer = Combo(form, kIdFreightPayer, 120);
  c.usePostage = Named(new QCheckBox(QStringLiteral("使用邮费模板"), form), kIdUsePostage);
  c.postage = Combo(form, kIdPostage, 140);
  const char* feeNames[] = {"平邮", "快递", "EMS"};
  const int feeIds[] = {kIdPostFee, kIdExpressFee, kIdEmsFee};
  // Fee `fee` owns the label pair `feeLabels[2*fee]` (name) and `feeLabels[2*fee+1]` (unit). For
  // example, fee 1 ("快递") uses feeLabels[2] and feeLabels[3], with ids kIdFeeLabels[2] and
  // kIdFeeLabels[3]. The loop bound is fees.size(), which is 3 and matches the two local arrays.
  for (size_t fee = 0; fee < c.fees.size(); ++fee) {
    c.feeLabels[fee * 2] = Named(Label(form, feeNames[fee]), kIdFeeLabels[fee * 2]);
    c.fees[fee] = Edit(form, feeIds[fee], 50);
    c.feeLabels[fee * 2 + 1] = Named(Label(form, "元"), kIdFeeLabels[fee * 2 + 1]);
  }
  c.discount = Named(new QCheckBox(QStringLiteral("会员打折"), form), kIdDiscount);
  c.showcase = Named(new QCheckBox(QStringLiteral("橱窗推荐"), form), kIdShowcase);
  c.autoRepost = Named(new QCheckBox(QStringLiteral("自动重发"), form), kIdAutoRepost);
  c.validThru = Combo(form, kIdValidThru, 60);
  c.publishNow = Named(new QRadioButton(QStringLiteral("立刻发布"), form), kIdPublishNow);
  c.publishTimed = Named(new QRadioButton(QStringLiteral("定时发布"), form), kIdPublishTimed);
  c.publishInStore = Named(new QRadioButton(QStringLiteral("放入仓库"), form), kIdPublishInStore);
  c.listDate = Named(new QDateEdit(form), kIdListDate);
  c.listDate->setCalendarPopup(true);
  c.listDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  c.listTime = Named(new QTimeEdit(form), kIdListTime);
  c.listTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  c.outerId = Edit(form, kIdOuterId, 120);
  c.outerIdLabel = Label(form, "商家编码");
  // Only the batch kind changes these controls. Hidden widgets still go into their row below, but
  // the layout leaves no gap for them.
  if (kind == GoodsFormKind::kBatch) {
    for (QCheckBox* box : {c.warranty, c.invoice, c.discount, c.showcase, c.usePostage, c.customIncrement, c.autoRepost})
      box->setTristate(true);
    c.outerId->hide();
    c.outerIdLabel->hide();
  }

  // Constructing the layout with `form` installs it on the form. The labels created inline below
  // also get `form` as their parent.
  auto* rows = new QVBoxLayout(form);
  rows->setContentsMargins(4, 4, 4, 4);
  rows->setSpacing(4);
  Row(rows, {Label(form, "宝贝名称"), c.title}, false);
  // This row has no trailing stretch. Instead, the category combo and the shop-directory edit each
  // get stretch factor 1, so they share any extra width equally.
  QHBoxLayout* categories = Row(rows, {Label(form, "宝贝分类"), c.category, c.chooseCategory, Label(form, "店内类目"),
                                       c.shopDirNames, c.chooseShopDirs},
                                false);
  categories->setStretchFactor(c.category, 1);
  categories->setStretchFactor(c.shopDirNames, 1);
  Row(rows, {Label(form, "宝贝所在"), Label(form, "省"), c.province, Label(form, "市"), c.city,
             Label(form, "新旧程度"), c.stuffStatus, c.warranty, c.invoice});
  Row(rows, {Label(form, "出价方式"), c.auctionType, c.priceLabel, c.price, c.priceUnit, c.numLabel, c.num,
             c.customIncrement, c.increment, c.incrementUnit});
  // This row is built without a stretch so the three fee groups can be appended after the postage
  // combo. The stretch is added only once they are in.
  QHBoxLayout* freight = Row(rows, {Label(form, "运费"), c.freightPayer, c.usePostage, c.postage}, false);
  for (size_t fee = 0; fee < c.fees.size(); ++fee) {
    freight->addWidget(c.feeLabels[fee * 2]);
    freight->addWidget(c.fees[fee]);
    freight->addWidget(c.feeLabels[fee * 2 + 1]);
  }
  freight->addStretch(1);
  Row(rows, {c.discount, c.showcase, c.autoRepost, Label(form, "有效期"), c.validThru, c.outerIdLabel, c.outerId});
  Row(rows, {c.publishNow, c.publishTimed, c.listDate, c.listTime, c.publishInStore});
  return c;
}

// Reads the pickers' current values and narrows each field to uint16_t.
SystemTime PickersTime(const QDateEdit* date, const QTimeEdit* time) {
  SystemTime at;
  const QDate day = date->date();
  const QTime clock = time->time();
  at.year = static_cast<uint16_t>(day.year());
  at.month = static_cast<uint16_t>(day.month());
  at.day = static_cast<uint16_t>(day.day());
  at.hour = static_cast<uint16_t>(clock.hour());
  at.minute = static_cast<uint16_t>(clock.minute());
  at.second = static_cast<uint16_t>(clock.second());
  return at;
}

// Builds the QDate and QTime from the fields of `at` and hands them to the pickers.
void SetPickersTime(QDateEdit* date, QTimeEdit* time, const SystemTime& at) {
  date->setDate(QDate(at.year, at.month, at.day));
  time->setTime(QTime(at.hour, at.minute, at.second));
}
