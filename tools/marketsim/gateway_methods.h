#pragma once
// The methods the gateway answers. Each handler writes the children of the method's answer
// root, or throws a GatewayError; the groups live in files of their own.
#include <string>
#include <string_view>
#include <vector>

#include "tools/marketsim/gateway_call.h"
#include "tools/marketsim/xml_writer.h"

namespace marketsim {

enum class SessionRule {
  kNone,      // a session is neither needed nor looked at
  kOptional,  // a session that is sent must be valid
  kRequired,
};

using MethodHandler = void (*)(Call& call, XmlWriter& xml);

struct MethodEntry {
  std::string_view name;
  SessionRule session;
  MethodHandler handler;
};

std::vector<MethodEntry> ItemReadMethods();
std::vector<MethodEntry> ItemWriteMethods();
std::vector<MethodEntry> ItemMediaMethods();
std::vector<MethodEntry> CatalogMethods();
std::vector<MethodEntry> MemberMethods();
std::vector<MethodEntry> TradeMethods();
std::vector<MethodEntry> PictureSpaceMethods();
std::vector<MethodEntry> PlaceAndTimeMethods();

// Null for a method the gateway does not know.
const MethodEntry* FindMethod(std::string_view name);
// Every method, in the order of the groups above.
const std::vector<MethodEntry>& AllMethods();

// The answer root of a method: the name without "taobao.", dots turned into "_", then
// "_response".
std::string AnswerRootOf(std::string_view method);

}  // namespace marketsim
