#include "velqor/ui/qt_file_chooser.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QTreeView>

#include "velqor/ui/qt_text.h"

namespace {

// The columns of the dialog's detail view: name, size, type, date modified.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// Qt's file model writes sizes and dates in the desktop's locale ("7 bytes", "17 Dec 2026"); the
// program's language is Chinese whatever that is (chinese_language.h): the chooser shows those
// two columns in the program's locale.
class CProgramLocaleColumns final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || (index.column() != kSizeColumn && index.column() != kDateColumn))
      return QIdentityProxyModel::data(index, role);
    const QModelIndex entry = mapToSource(index);
    if (index.column() == kDateColumn) return QLocale().toString(files->lastModified(entry), QLocale::ShortFormat);
    return files->isDir(entry) ? QString() : QLocale().formattedDataSize(files->size(entry));
  }
};

// One filter: "name（patterns）" or "name(patterns)" becomes "name (patterns)", the patterns
// separated by blanks. The filters were written for a file system that ignores letter case; the
// dialog here matches case by case, so each pattern comes in its lower and its upper case too
// ("*.JPG" also finds "a.jpg").
QString OneFilter(QString filter) {
  filter.replace(QChar(0xFF08), QLatin1Char('(')).replace(QChar(0xFF09), QLatin1Char(')'));
  static const QRegularExpression form(QStringLiteral("^(.*?)\\s*\\(([^()]*)\\)\\s*$"));
  const QRegularExpressionMatch match = form.match(filter);
  if (!match.hasMatch()) return filter.trimmed();
  QStringList patterns;
  for (const QString& pattern :
       match.captured(2).split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts))
    patterns << pattern << pattern.toLower() << pattern.toUpper();
  patterns.removeDuplicates();
  return match.captured(1).trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::optional<tstring> Chosen(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString path = dialog.selectedFiles().constFirst();
  if (path.isEmpty()) return std::nullopt;
  return FromQString(path);
}

}  // namespace

QString QtFileFilter(tstring_view filter) {
  QString text = ToQString(filter);
  text.replace(QStringLiteral(";;"), QStringLiteral("|"));
  QStringList filters;
  for (const QString& one : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) filters.append(OneFilter(one));
  return filters.join(QStringLiteral(";;"));
}

std::unique_ptr<QFileDialog> NewFileDialog(QWidget* parent, const QString& title, const QString& filter) {
  auto dialog = std::make_unique<QFileDialog>(parent, title, QString(), filter);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setProxyModel(new CProgramLocaleColumns(dialog.get()));
  // The date column is as wide as the locale's dates: a date late in the year and the day, with
  // the room the view leaves around a cell's text.
  if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
    const QString latest =
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int wanted = view->fontMetrics().horizontalAdvance(latest) + 2 * margin + view->fontMetrics().averageCharWidth();
    QHeaderView* header = view->header();
    if (header->count() > kDateColumn && header->sectionSize(kDateColumn) < wanted) header->resizeSection(kDateColumn, wanted);
  }
  return dialog;
}

std::optional<tstring> CQtFileChooser::ChooseSaveFile(tstring_view filter) {
  const std::unique_ptr<QFileDialog> dialog = NewFileDialog(parent_.data(), QStringLiteral("请选择存储路径："), QtFileFilter(filter));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  return Chosen(*dialog);
}

std::optional<tstring> CQtFileChooser::ChooseOpenFile(tstring_view filter, tstring_view title) {
  const std::unique_ptr<QFileDialog> dialog = NewFileDialog(parent_.data(), ToQString(title), QtFileFilter(filter));
  dialog->setFileMode(QFileDialog::ExistingFile);
  return Chosen(*dialog);
}

std::optional<tstring> CQtFileChooser::ChooseFolder() {
  const std::unique_ptr<QFileDialog> dialog = NewFileDialog(parent_.data(), QStringLiteral("请选择目录"));
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  return Chosen(*dialog);
}
