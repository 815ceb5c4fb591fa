#pragma once
// Opening a web address in the desktop's browser.
#include "shared/tstring.h"

// The address as it is opened: "http://" is put in front unless it begins with "http:" or
// "https:" (letter case counts, so "HTTP://x" gets the prefix too). Empty for an address with
// control characters, which no browser is handed.
tstring BrowserAddress(tstring_view address);

// Hands the address to the desktop's opener ("xdg-open", found on PATH) as its one argument,
// without a shell. True when the opener was started.
bool OpenUrlInIE(tstring_view address);
