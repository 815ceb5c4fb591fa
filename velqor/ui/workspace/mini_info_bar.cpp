/*
 * Shows a search result count in a plain label and a close button that asks the owner, when there
 * is one, to close the result.
 */
#include "velqor/ui/workspace/mini_info_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "velqor/ui/workspace/strip_buttons.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/widgets/icons.h"
#include "velqor/ui/qt_text.h"

using namespace workspace_ids;

CMiniInfoBar::CMiniInfoBar(IMiniInfo* owner, QWidget* parent)
    : QWidget(parent), owner_(owner), text_(new QLabel(this)) {
  setFixedHeight(kHeight);
  text_->setObjectName(IdName(kResultText));
  // Plain text keeps the shown count from being read as rich text.
  text_->setTextFormat(Qt::PlainText);
  QToolButton* close = NewStripIconButton(this, kResultClose, ProgramIcon(kIconCloseResult));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(text_, 1);
  layout->addWidget(close);
  connect(close, &QToolButton::clicked, this, [this] {
    // With a null owner the close button does nothing.
    if (owner_) owner_->CloseResult();
  });
}

void CMiniInfoBar::SetResultCount(int count) {
  text_->setText(QStringLiteral("以下是搜索到的结果，共%1条").arg(count));
}

QString CMiniInfoBar::Text() const { return text_->text(); }
