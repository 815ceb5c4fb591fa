#include "velqor/ui/editor/editor_services.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/wait_dialog.h"

TbResLookup ProgramTbResLookup() {
  return [](int32_t cid) { return TbResMgr().GetTbRes(cid); };
}

TbResLookup TbResOf(const EditorServices& services) {
  return services.tbRes ? services.tbRes : ProgramTbResLookup();
}

int AskUser(const EditorServices& services, QWidget* owner, tstring_view text, tstring_view caption, unsigned type) {
  if (services.prompt) return services.prompt->MessageBox(text, caption, type);
  CWidgetPrompt prompt(owner);
  return prompt.MessageBox(text, caption, type);
}

std::optional<tstring> ChooseOpenFile(const EditorServices& services, QWidget* owner, tstring_view filter,
                                      tstring_view title) {
  if (services.files) return services.files->ChooseOpenFile(filter, title);
  // The filter names its patterns inside its text ("图片文件（*.JPG）"); the desktop's dialog
  // matches them in either letter case.
  const QString text = ToQString(filter);
  QStringList patterns;
  const QRegularExpression pattern(QStringLiteral("\\*\\.[A-Za-z0-9]+"));
  for (auto match = pattern.globalMatch(text); match.hasNext();) {
    const QString found = match.next().captured();
    patterns << found.toLower() << found.toUpper();
  }
  patterns.removeDuplicates();
  const QString chosen = QFileDialog::getOpenFileName(owner, ToQString(title), QString(),
                                                      text + QStringLiteral(" (") + patterns.join(u' ') + u')');
  if (chosen.isEmpty()) return std::nullopt;
  return FromQString(chosen);
}

int RunJob(const EditorServices& services, QWidget* owner, IWaitEngine& job) {
  if (services.jobs) return services.jobs->RunWaitDialog(job);
  return RunWaitDialog(job, owner, services.prompt);
}

bool IsLoggedIn(const EditorServices& services) { return services.loggedIn && services.loggedIn(); }

CPlugTaobao* LinkOf(const EditorServices& services) { return services.link ? services.link() : nullptr; }
