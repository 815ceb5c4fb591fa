/*
 * Defers making the HTML builder until Builder() is first called. Until then, the goods id and any
 * description handed over wait in goodsId_ and pending_. Save, web editor and hotlinked-image
 * requests each force the builder into being. Once the builder exists, every call goes straight to
 * it and it holds the state.
 */
#include "velqor/ui/app/description_builder_page.h"

#include <QVBoxLayout>

#include "velqor/link/tb_manager.h"
#include "velqor/ui/description/html_build_dlg.h"
#include "velqor/ui/description/web_view_opening.h"
#include "velqor/ui/qt_text.h"

CDescriptionBuilderPage::CDescriptionBuilderPage(CTbManager& manager, IPrompt& prompt, IJobRunner& jobs,
                                                 QWidget* parent)
    : CDescriptionPage(parent), manager_(manager), prompt_(prompt), jobs_(jobs) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The opening widget calls back into Builder() when it is ready. opening_ is a QPointer, so it
  // reads null once that widget has been deleted.
  opening_ = new CWebViewOpening(this, [this] { Builder(); });
}

CHtmlBuildDlg& CDescriptionBuilderPage::Builder() {
  if (!builder_) {
    // The opening widget is finished first, so it makes way for the builder in the same layout.
    if (opening_) opening_->Done();
    builder_ = new CHtmlBuildDlg(&manager_, this);
    builder_->SetServices(HtmlBuildServices{&manager_, &prompt_, &jobs_});
    // A description handed over early is replayed and then dropped. The id is set after it, so
    // with ShowDescription(id 7) followed by SetGoodsId(9), the builder ends on 9.
    if (pending_) builder_->ShowGoods(*pending_);
    pending_.reset();
    if (goodsId_ != 0) builder_->SetGoodsId(goodsId_);
    layout()->addWidget(builder_);
  }
  return *builder_;
}

// Before the builder exists, this is the last id handed over, 0 when none was.
int64_t CDescriptionBuilderPage::GoodsId() const { return builder_ ? builder_->GoodsId() : goodsId_; }

void CDescriptionBuilderPage::SetGoodsId(int64_t id) {
  if (builder_) builder_->SetGoodsId(id);
  else goodsId_ = id;
}

void CDescriptionBuilderPage::ShowDescription(const DescriptionToShow& description) {
  if (builder_) {
    builder_->ShowGoods(description);
    return;
  }
  pending_ = description;
  goodsId_ = description.id;
}

size_t CDescriptionBuilderPage::LongestShownDescription() const { return CHtmlBuildDlg::kLongestShownDescription; }

void CDescriptionBuilderPage::SaveDescription() { Builder().SaveDescription(); }

void CDescriptionBuilderPage::OpenWebEditor() { Builder().OpenWebEditor(); }

void CDescriptionBuilderPage::MoveHotlinkedImages() { Builder().MoveHotlinkedImages(); }
