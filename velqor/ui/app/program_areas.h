#pragma once
// The areas of the main window as the program makes them: each factory the caller left unset
// becomes the program's own (the stand-in where an area is not built yet).
#include "shared/tstring.h"
#include "velqor/ui/shell/shell_seams.h"

class CTbManager;
class CUiBridge;

ShellAreas ProgramAreas(ShellAreas given, CTbManager& manager, CUiBridge& bridge, tstring programFolder);
