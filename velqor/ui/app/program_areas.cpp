#include "velqor/ui/app/program_areas.h"

#include "velqor/ui/app/description_builder_page.h"
#include "velqor/ui/app/download_dialogs.h"
#include "velqor/ui/app/view_area.h"
#include "velqor/ui/description/image_dlg.h"
#include "velqor/ui/editor/tb_detail.h"
#include "velqor/ui/panes/pane_area.h"
#include "velqor/ui/shell/ui_bridge.h"

ShellAreas ProgramAreas(ShellAreas given, CTbManager& manager, CUiBridge& bridge, tstring programFolder) {
  // The bridge posts the panes' commands to the frame and is what the goods downloads report to.
  if (!given.panes) given.panes = MakePaneAreaFactory(manager, bridge, bridge, std::move(programFolder));
  if (!given.views) {
    given.views = MakeViewAreaFactory(manager, [&manager, &bridge](const ShellServices& services) {
      IPrompt& prompt = services.prompt;
      // The picture strip's "from the picture space" asks the same picker as the description.
      auto chooseSpacePicture = [&manager, &prompt](QWidget* owner) -> std::optional<tstring> {
        CImageDlg picker(owner, &manager, &prompt);
        if (picker.exec() != QDialog::Accepted || picker.ChosenAddress().empty()) return std::nullopt;
        return picker.ChosenAddress();
      };
      CEditorPage* editor = MakeEditorPage(nullptr, prompt, services.files, services.jobs,
                                           [&bridge] { bridge.ReloadClassTree(); }, std::move(chooseSpacePicture));
      return CViewArea::Pages{editor, new CDescriptionBuilderPage(manager, prompt, services.jobs)};
    });
  }
  if (!given.dialogs) given.dialogs = MakeDownloadDialogsFactory(manager);
  return given;
}
