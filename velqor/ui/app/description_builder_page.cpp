#include "velqor/ui/app/description_builder_page.h"

#include <QVBoxLayout>

#include "velqor/link/tb_manager.h"
#include "velqor/ui/description/html_build_dlg.h"
#include "velqor/ui/qt_text.h"

CDescriptionBuilderPage::CDescriptionBuilderPage(CTbManager& manager, IPrompt& prompt, IJobRunner& jobs,
                                                 QWidget* parent)
    : CDescriptionPage(parent), builder_(new CHtmlBuildDlg(&manager, this)) {
  builder_->SetServices(HtmlBuildServices{&manager, &prompt, &jobs});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(builder_);
}

int64_t CDescriptionBuilderPage::GoodsId() const { return builder_->GoodsId(); }

void CDescriptionBuilderPage::SetGoodsId(int64_t id) { builder_->SetGoodsId(id); }

void CDescriptionBuilderPage::ShowDescription(int64_t id, const QString& html) { builder_->ShowGoods(id, FromQString(html)); }

void CDescriptionBuilderPage::SaveDescription() { builder_->SaveDescription(); }

void CDescriptionBuilderPage::OpenWebEditor() { builder_->OpenWebEditor(); }

void CDescriptionBuilderPage::MoveHotlinkedImages() { builder_->MoveHotlinkedImages(); }
