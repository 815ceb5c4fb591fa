/*
 * Shows Qt's save, open and folder dialogs over parent_ for the jobs, turning a dismissed dialog's
 * empty path into no value.
 */
#include "velqor/ui/shell/qt_file_chooser.h"

#include <QFileDialog>

#include "velqor/ui/qt_text.h"

namespace {

std::optional<tstring> Chosen(const QString& path) {
  // Qt returns an empty path when the dialog is cancelled.
  if (path.isEmpty()) return std::nullopt;
  return FromQString(path);
}

}  // namespace

QString QtFileFilter(tstring_view filter) {
  QString qt = ToQString(filter);
  // Each full-width bracket becomes its ASCII one, so Qt finds the pattern inside.
  qt.replace(QChar(0xFF08), QLatin1Char('(')).replace(QChar(0xFF09), QLatin1Char(')'));
  return qt;
}

std::optional<tstring> CQtFileChooser::ChooseSaveFile(tstring_view filter) {
  // parent_ is a QPointer, so a parent that has been deleted gives a dialog with no parent.
  return Chosen(QFileDialog::getSaveFileName(parent_.data(), QStringLiteral("请选择存储路径："), QString(),
                                             QtFileFilter(filter)));
}

std::optional<tstring> CQtFileChooser::ChooseOpenFile(tstring_view filter, tstring_view title) {
  return Chosen(QFileDialog::getOpenFileName(parent_.data(), ToQString(title), QString(), QtFileFilter(filter)));
}

std::optional<tstring> CQtFileChooser::ChooseFolder() {
  return Chosen(QFileDialog::getExistingDirectory(parent_.data(), QStringLiteral("请选择目录")));
}
