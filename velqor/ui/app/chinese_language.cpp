#include "velqor/ui/app/chinese_language.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "velqor/foundation/log.h"
#include "velqor/ui/qt_text.h"

namespace {

// Qt's catalogues the program shows texts of: the base one (widgets, dialogs) and the web
// engine's (the description editor's menu).
constexpr const char* kCatalogues[] = {"qt", "qtwebengine"};

QString InstalledName(const char* catalogue) { return QStringLiteral("velqor-translation-") + QLatin1String(catalogue); }

// Texts Qt's Chinese catalogue lacks: the type column of its file choosers names folders (and
// drives, broken links and other entries) in English, beside the file types the system's type
// database names in Chinese.
class CMissingQtTexts final : public QTranslator {
 public:
  using QTranslator::QTranslator;

  QString translate(const char* context, const char* source, const char*, int) const override {
    static constexpr struct {
      const char* source;
      const char16_t* text;
    } kFileTypes[] = {{"Folder", u"文件夹"}, {"Drive", u"驱动器"}, {"Shortcut", u"快捷方式"}, {"Unknown", u"未知"}};
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    for (const auto& type : kFileTypes)
      if (qstrcmp(source, type.source) == 0) return QString::fromUtf16(type.text);
    return {};
  }
  bool isEmpty() const override { return false; }
};

}  // namespace

bool UseChineseLanguage(QCoreApplication& application) {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  // Once per application: a marker child says that the translations were installed.
  if (application.findChild<QObject*>(InstalledName("languages"), Qt::FindDirectChildrenOnly))
    return application.findChild<QTranslator*>(InstalledName(kCatalogues[0]), Qt::FindDirectChildrenOnly) != nullptr;
  (new QObject(&application))->setObjectName(InstalledName("languages"));
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  bool baseLoaded = false;
  for (const char* catalogue : kCatalogues) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(chinese, QLatin1String(catalogue), QStringLiteral("_"), folder)) {
      WriteLogLevel(2, u"Qt translation %s_zh_CN not found in %s", FromQString(QLatin1String(catalogue)),
                    FromQString(folder));
      delete translator;
      continue;
    }
    translator->setObjectName(InstalledName(catalogue));
    QCoreApplication::installTranslator(translator);
    if (catalogue == kCatalogues[0]) baseLoaded = true;
  }
  auto* missing = new CMissingQtTexts(&application);
  missing->setObjectName(InstalledName("missing"));
  QCoreApplication::installTranslator(missing);
  return baseLoaded;
}
