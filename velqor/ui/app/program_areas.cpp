#include "velqor/ui/app/program_areas.h"

#include "velqor/ui/app/description_builder_page.h"
#include "velqor/ui/app/download_dialogs.h"
#include "velqor/ui/app/view_area.h"
#include "velqor/ui/panes/pane_area.h"
#include "velqor/ui/shell/ui_bridge.h"

ShellAreas ProgramAreas(ShellAreas given, CTbManager& manager, CUiBridge& bridge, tstring programFolder) {
  // The bridge posts the panes' commands to the frame and is what the goods downloads report to.
  if (!given.panes) given.panes = MakePaneAreaFactory(manager, bridge, bridge, std::move(programFolder));
  if (!given.views) {
    given.views = MakeViewAreaFactory(manager, [&manager](const ShellServices& services) {
      return CViewArea::Pages{nullptr, new CDescriptionBuilderPage(manager, services.prompt, services.jobs)};
    });
  }
  if (!given.dialogs) given.dialogs = MakeDownloadDialogsFactory(manager);
  return given;
}
