/*
 * Turns the simple input dialog into a read-only address viewer whose OK button copies the
 * address.
 */
#include "velqor/ui/workspace/url_viewer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

CUrlViewer::CUrlViewer(const QString& address, QWidget* parent) : CSimpleInputDlg(parent) {
  title = QStringLiteral("外部链接");
  prompt.clear();
  value = address;
  okButton_->setText(QStringLiteral("复制"));
  cancelButton_->setText(QStringLiteral("关闭"));
  edit_->setReadOnly(true);
}

// The base accept is not called, so the dialog stays open after copying.
void CUrlViewer::accept() {
  value = edit_->text();
  QGuiApplication::clipboard()->setText(value);
}
