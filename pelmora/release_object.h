#pragma once
// Frees an object that a service operation handed out, chosen by its type name. The name is
// compared without regard to letter case, and names on one row of the table are synonyms.
#include "shared/result_codes.h"

// 0 when the object was freed, and also for a null name or a null object (nothing is done then);
// 0x80000000 for a name in no row, and nothing is freed.
ResultCode ReleaseObjectByTypeName(const char16_t* typeName, void* object) noexcept;
