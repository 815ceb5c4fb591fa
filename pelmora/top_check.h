#pragma once
// The check every gateway answer passes before an operation reads it: well-formed XML whose
// root is a "...response" element is handed on; an error answer or anything else becomes a
// result code with the calling thread's last error text saying what came back.
#include <cstddef>

#include "pelmora/xml_tree.h"
#include "shared/result_codes.h"

namespace pelmora {

// 0 with the answer tree in `tree` (owning); otherwise an error code and `tree` left empty:
//   0x81010101  not well-formed XML (error text: the answer as read in the system code page)
//   0x80ff0000  "error_response" with the code "27", the session is no longer valid
//   0x81010102  any other "error_response" (error text: "code:msg; sub_code:sub_msg")
//   0x81010104  a root that does not contain "response" (error text: the answer)
ResultCode CheckTopAnswer(const char* bytes, size_t count, CXmlNodeRef& tree);

}  // namespace pelmora
