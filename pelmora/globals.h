#pragma once
// The plug-in's global objects. They are built when the library is loaded, before any export can
// be called, in a fixed order (the HTTP session, then the holder of each thread's last error text,
// then the holder of each thread's last result code), and destroyed in the reverse order when it
// is unloaded.
#include <cstdint>

#include "pelmora/thread_data.h"
#include "shared/tstring.h"

class CHttpSession;

// The one HTTP session of the plug-in, shared by every service object.
CHttpSession* PelmoraHttpSession();

// The holders of each calling thread's last error text and last result code.
CThreadData<tstring>& LastErrorTextHolder();
CThreadData<uint32_t>& LastCodeHolder();
