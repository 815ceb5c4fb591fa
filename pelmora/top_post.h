#pragma once
// Sending a signed request to the gateway's "/router/rest?" and checking its answer: as a
// form-encoded query, or as a multipart body with a picture. The result code, whatever it is,
// becomes the calling thread's last result code, except through the variant that two item
// reads use, which leaves that code as it was.
#include "pelmora/top_multipart.h"
#include "pelmora/top_service.h"
#include "pelmora/xml_tree.h"
#include "shared/abort_handle.h"
#include "shared/result_codes.h"
#include "shared/tstring.h"

namespace pelmora {

enum class LastCodeRule { kRecord, kKeep };

// 0x8101010f for an empty query (nothing sent); a transport code (also for a service without
// an HTTP session); 0x81010110 for an empty answer; otherwise the answer check's result, with
// the tree in `tree` on 0.
ResultCode PostTopForm(const CTOPService& service, tstring_view query, AbortHandle abort,
                       CXmlNodeRef& tree, LastCodeRule rule = LastCodeRule::kRecord);

// A call wrapper's step: an empty query (the builder missed a required value) gives 0x80000000
// and sends nothing, leaving the thread's last code as it was; any other goes to PostTopForm.
ResultCode SendTopQuery(const CTOPService& service, tstring_view query, AbortHandle abort,
                        CXmlNodeRef& tree, LastCodeRule rule = LastCodeRule::kRecord);

// As PostTopForm for a multipart body, with a boundary drawn for this request. A form for which
// no boundary could be drawn gives 0x80000000 and sends nothing.
ResultCode PostTopMultipart(const CTOPService& service, const MultipartForm& form,
                            AbortHandle abort, CXmlNodeRef& tree);

}  // namespace pelmora
