#include "velqor/ui/shell/shell_seams.h"

ShellAreas StandInAreas() {
  ShellAreas areas;
  areas.views = [](QWidget* parent, const ShellServices&) -> IViewArea* { return new CEmptyViewArea(parent); };
  areas.panes = [](QWidget* parent, const ShellServices&) -> IPaneArea* { return new CEmptyPaneArea(parent); };
  areas.dialogs = [](const ShellServices&) -> std::unique_ptr<IDownloadDialogs> {
    return std::make_unique<CNoDownloadDialogs>();
  };
  return areas;
}
