#pragma once
// Points the real plug-in at an in-process simulator. The plug-in reads its settings from
// PELMORA_<KEY> variables once, at load, so this runs before the first load in a process.
#include <string>
#include <string_view>

namespace marketsim {

// "http://<name>.taobao.localhost:<port>": the address under which the plug-in reaches one host
// kind of the simulator ("*.localhost" is the loopback).
std::string PluginHostUrl(std::string_view name, int port);

// Sets every host kind and Velqor's update host to the simulator on `port`, the cookie and picture domains, the
// simulator's default application key, secret and log-in constant, and the folders pictures may
// be uploaded from (the store's picture folder and its temporary folder below `storeRoot`).
void SetPluginEnvironment(int port, const std::string& storeRoot);

}  // namespace marketsim
