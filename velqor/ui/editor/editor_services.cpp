/*
 * Resolves each editor service to the member of EditorServices when it is set, and otherwise to
 * the program's own object: its resource tables, a prompt or file chooser over the owner widget,
 * and the wait dialog. An empty loggedIn means not logged in, and an empty link means no link.
 */
#include "velqor/ui/editor/editor_services.h"

#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/qt_file_chooser.h"
#include "velqor/ui/wait_dialog.h"

// TbResMgr() is called on each lookup, not when the function is made.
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
  return CQtFileChooser(owner).ChooseOpenFile(filter, title);
}

// Without a job runner, the wait dialog still gets services.prompt, which may be null.
int RunJob(const EditorServices& services, QWidget* owner, IWaitEngine& job) {
  if (services.jobs) return services.jobs->RunWaitDialog(job);
  return RunWaitDialog(job, owner, services.prompt);
}

bool IsLoggedIn(const EditorServices& services) { return services.loggedIn && services.loggedIn(); }

CPlugTaobao* LinkOf(const EditorServices& services) { return services.link ? services.link() : nullptr; }
