#include "pelmora/globals.h"

// All global objects of the plug-in live in this one file, so their construction order is the
// order of the definitions below and their destruction order its reverse.

namespace {

// ---- HTTP session: the first global object, built before the holders and destroyed last. ----
// (The global CHttpSession is defined here.)
// ---- end of the HTTP session ----

CThreadData<tstring> gLastErrorText;
CThreadData<uint32_t> gLastCode;

}  // namespace

CHttpSession* PelmoraHttpSession() {
  return nullptr;  // HTTP SESSION: replaced by the address of the global session above.
}

CThreadData<tstring>& LastErrorTextHolder() { return gLastErrorText; }
CThreadData<uint32_t>& LastCodeHolder() { return gLastCode; }
