#pragma once
// The gateway's refusals, answered as <error_response> with code, msg and, for refusals of a
// method's own service, sub_code and sub_msg. Method handlers throw them.
#include <string>
#include <string_view>

namespace marketsim {

struct GatewayError {
  int code = 0;
  std::string msg;
  std::string subCode;  // left out of the answer when empty
  std::string subMsg;
};

// 22: the method is not one the gateway knows.
GatewayError InvalidMethod();
// 25: the signature does not match the parameters.
GatewayError InvalidSignature();
// 27: the method needs a session and has none, or an unknown or expired one.
GatewayError InvalidSession();
// 40: "Missing required arguments:<name>".
GatewayError MissingArgument(std::string_view name);
// 41: "Invalid arguments:<name>", a value the gateway cannot take.
GatewayError InvalidArgument(std::string_view name);
// 15: a method's own service refused the request; the sub-code says why.
GatewayError ServiceRefusal(std::string subCode, std::string subMsg);

std::string ErrorResponseXml(const GatewayError& error);

}  // namespace marketsim
