#include "velqor/ui/qt_file_chooser.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

#include "velqor/ui/qt_text.h"

namespace {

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

std::optional<tstring> Chosen(const QString& path) {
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

std::optional<tstring> CQtFileChooser::ChooseSaveFile(tstring_view filter) {
  return Chosen(QFileDialog::getSaveFileName(parent_.data(), QStringLiteral("请选择存储路径："), {}, QtFileFilter(filter), nullptr,
                                             QFileDialog::DontConfirmOverwrite));
}

std::optional<tstring> CQtFileChooser::ChooseOpenFile(tstring_view filter, tstring_view title) {
  return Chosen(QFileDialog::getOpenFileName(parent_.data(), ToQString(title), {}, QtFileFilter(filter)));
}

std::optional<tstring> CQtFileChooser::ChooseFolder() {
  return Chosen(QFileDialog::getExistingDirectory(parent_.data(), QStringLiteral("请选择目录")));
}
