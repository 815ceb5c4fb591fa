#include "velqor/ui/app/program_areas.h"

#include "velqor/ui/panes/pane_area.h"
#include "velqor/ui/shell/ui_bridge.h"

ShellAreas ProgramAreas(ShellAreas given, CTbManager& manager, CUiBridge& bridge, tstring programFolder) {
  // The bridge posts the panes' commands to the frame and is what the goods downloads report to.
  if (!given.panes) given.panes = MakePaneAreaFactory(manager, bridge, bridge, std::move(programFolder));
  return given;
}
