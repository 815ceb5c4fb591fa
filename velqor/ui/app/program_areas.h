#pragma once
// The areas of the running program, as main hands them to the application object: the view area
// with the goods list, the editor and the description builder, and the download dialogs. An area
// not made here is the shell's stand-in.
#include "velqor/ui/shell/shell_seams.h"

class CTbManager;

// WebEngine must have been prepared before the QApplication (the description builder).
ShellAreas ProgramAreas(CTbManager& manager);
