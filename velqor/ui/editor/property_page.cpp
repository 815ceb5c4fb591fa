/*
 * Keeps the page's grid and product button in step: the button is on only while editing is enabled
 * and the loaded category has key properties, and it is re-checked after either of those changes.
 * GetProduct checks the grid's free texts and key properties, runs a CGetProduct job for the
 * grid's category, and applies the job's bound values to the grid.
 */
#include "velqor/ui/editor/property_page.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/editor/product_lookup.h"
#include "velqor/ui/editor/property_grid.h"

using namespace editor_ids;

CTbPropertyDlg::CTbPropertyDlg(const EditorServices& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      grid_(new CBrenquilPropertyGrid(TbResOf(services), this)),
      productButton_(new QPushButton(QStringLiteral("获取标准商品信息"), this)) {
  // The button starts off, and only UpdateButton turns it on, which runs after LoadCategory or
  // SetEditingEnabled.
  productButton_->setObjectName(QString::number(kIdGetProduct));
  productButton_->setEnabled(false);
  connect(productButton_, &QPushButton::clicked, this, &CTbPropertyDlg::GetProduct);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(productButton_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
}

void CTbPropertyDlg::LoadCategory(int32_t cid) {
  grid_->LoadCategory(cid);
  UpdateButton();
}

void CTbPropertyDlg::SetEditingEnabled(bool enabled) {
  editing_ = enabled;
  grid_->SetEditingEnabled(enabled);
  UpdateButton();
}

void CTbPropertyDlg::UpdateButton() { productButton_->setEnabled(editing_ && grid_->KeyCount() > 0); }

void CTbPropertyDlg::GetProduct() {
  if (!grid_->GetInputValues(true).empty()) {
    AskUser(services_, this, u"没有标准商品信息", u"", kMbOk | kMbIconInformation);
    return;
  }
  tstring keyProps = grid_->GetKeyProps();
  if (keyProps.empty()) {
    AskUser(services_, this, u"请选择商品参数！", u"", kMbOk | kMbIconInformation);
    return;
  }
  CGetProduct job(LinkOf(services_), grid_->Cid(), std::move(keyProps));
  // The grid is left as it was when the job returns anything other than 1 or the product has no
  // bound values.
  if (RunJob(services_, this, job) != 1 || job.Binds().empty()) return;
  // The grid is touched here, on the user-interface thread, never from the job's worker.
  grid_->ApplyProps(job.Binds());
}
