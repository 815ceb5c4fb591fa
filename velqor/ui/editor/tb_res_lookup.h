#pragma once
// Where the editor's controls find a category's properties and values. The program asks its one
// CTBResManager every time (the controls keep no copy of the tables); tests hand in their own
// tables.
#include <cstdint>
#include <functional>

#include "velqor/store/tb_tables.h"

// The properties and values of a category; null when there are none.
using TbResLookup = std::function<const tag_TbRes*(int32_t cid)>;

// The program's tables (TbResMgr().GetTbRes).
TbResLookup ProgramTbResLookup();
