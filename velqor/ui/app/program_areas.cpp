#include "velqor/ui/app/program_areas.h"

#include "velqor/ui/app/description_builder_page.h"
#include "velqor/ui/app/download_dialogs.h"
#include "velqor/ui/app/view_area.h"

ShellAreas ProgramAreas(CTbManager& manager) {
  ShellAreas areas = StandInAreas();
  areas.views = MakeViewAreaFactory(manager, [&manager](const ShellServices& services) {
    return CViewArea::Pages{nullptr, new CDescriptionBuilderPage(manager, services.prompt, services.jobs)};
  });
  areas.dialogs = MakeDownloadDialogsFactory(manager);
  return areas;
}
