#pragma once
// The calling thread's last result code and last error text. Each thread sees only its own; a
// setter replaces the previous value wholly.
#include "shared/result_codes.h"
#include "shared/tstring.h"

void SetThreadLastCode(ResultCode code);
ResultCode ThreadLastCode();

void SetThreadLastErrorText(tstring_view text);
tstring ThreadLastErrorText();
