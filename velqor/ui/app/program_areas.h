#pragma once
// The areas of the main window as the program makes them: each factory the caller left unset
// becomes the program's own: the shortcut-bar panes, the view area with the goods list, the
// editor and the description builder, and the download dialogs.
#include "shared/tstring.h"
#include "velqor/ui/shell/shell_seams.h"

class CTbManager;
class CUiBridge;

// WebEngine must have been prepared before the QApplication (the description builder).
ShellAreas ProgramAreas(ShellAreas given, CTbManager& manager, CUiBridge& bridge, tstring programFolder);
