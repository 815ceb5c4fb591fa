#pragma once
// The marketplace hosts are settings of the form "scheme://host[:port]"; a request needs the
// host with its port and whether it goes over TLS.
#include "shared/tstring.h"

namespace pelmora {

struct HostSetting {
  tstring host;  // "host" or "host:port"; empty when the setting names another scheme
  bool secure = false;

  // "scheme://host", the start of an address on this host.
  tstring Origin() const { return (secure ? u"https://" : u"http://") + host; }
};

// "http://" gives a plain request and "https://" a secure one (either written in any case);
// a setting without a scheme is taken as a plain host.
HostSetting ParseHostSetting(tstring_view setting);

}  // namespace pelmora
