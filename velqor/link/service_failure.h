#pragma once
// Why a call of the service failed, said in one line for the seller: the downloads and the uploads
// tell their failures with the same words.
#include "shared/result_codes.h"
#include "shared/tstring.h"

// From the service's result code and its last error text for the call (empty when it left none):
// a refused session and a failed connection said as such, whatever text an older call left behind;
// else the service's own text; else what the code means, with the code.
tstring ServiceFailureReason(ResultCode code, tstring_view errorText);
