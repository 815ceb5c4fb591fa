#pragma once
// What the editor's controls need from outside the window: the marketplace tables, message
// boxes, the open-file dialog, the job runner, the service link, the log-in state and the
// picture-space picker. The editor page fills it from the program's objects; tests fill it with
// their own. Every member may be left empty; the helpers below say what stands in.
#include <cstdint>
#include <functional>
#include <optional>

#include "shared/tstring.h"
#include "velqor/foundation/file_chooser.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/ui/editor/tb_res_lookup.h"

class CPlugTaobao;
class QWidget;

struct EditorServices {
  TbResLookup tbRes;                // empty: the program's tables
  IPrompt* prompt = nullptr;        // empty: boxes over the control that asks
  IFileChooser* files = nullptr;    // empty: the desktop's open-file dialog
  IJobRunner* jobs = nullptr;       // empty: a wait dialog over the control that runs the job
  // The service link as it is now (the program's may be made or freed after the controls); empty,
  // or null: no standard-product lookup.
  std::function<CPlugTaobao*()> link;
  std::function<bool()> loggedIn;   // empty: not logged in
  // The shop's picture space: the address of the picture the user chose; nothing when the picker
  // was closed. Empty: no picker.
  std::function<std::optional<tstring>(QWidget* owner)> chooseSpacePicture;
};

TbResLookup TbResOf(const EditorServices& services);
int AskUser(const EditorServices& services, QWidget* owner, tstring_view text, tstring_view caption, unsigned type);
// The chosen file; nothing when the dialog was closed.
std::optional<tstring> ChooseOpenFile(const EditorServices& services, QWidget* owner, tstring_view filter,
                                      tstring_view title);
// 1 when the job finished, 2 when it was cancelled.
int RunJob(const EditorServices& services, QWidget* owner, IWaitEngine& job);
bool IsLoggedIn(const EditorServices& services);
CPlugTaobao* LinkOf(const EditorServices& services);
