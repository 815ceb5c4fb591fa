#pragma once
// The plug-in's settings as Velqor reads them: a few of the plug-in's keys (the item-page host, the
// picture servers' domain) matter to Velqor too, and a seller configures every marketplace host in
// one place. The plug-in's own rule holds: a set environment variable PELMORA_<KEY> wins, also when
// empty; otherwise the key of section [pelmora] in "Plugs/pelmora.ini" of the program folder.
#include <optional>
#include <string_view>

#include "shared/tstring.h"

// The value, trimmed; nothing when neither the variable nor the key is there.
std::optional<tstring> PluginSetting(tstring_view programFolder, std::string_view key);
