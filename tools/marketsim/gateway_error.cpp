/*
 * Builds the gateway's fixed refusals, each a numeric code with its message, and renders any
 * refusal as an error_response document through XmlWriter.
 */
#include "tools/marketsim/gateway_error.h"

#include "tools/marketsim/xml_writer.h"

namespace marketsim {

GatewayError InvalidMethod() { return GatewayError{22, "Invalid method", "", ""}; }

GatewayError InvalidSignature() { return GatewayError{25, "Invalid signature", "", ""}; }

GatewayError InvalidSession() { return GatewayError{27, "Invalid session", "", ""}; }

GatewayError MissingArgument(std::string_view name) {
  // The name follows the colon with no space: MissingArgument("num_iid") gives "Missing required
  // arguments:num_iid".
  return GatewayError{40, "Missing required arguments:" + std::string(name), "", ""};
}

GatewayError InvalidArgument(std::string_view name) {
  return GatewayError{41, "Invalid arguments:" + std::string(name), "", ""};
}

GatewayError ServiceRefusal(std::string subCode, std::string subMsg) {
  return GatewayError{15, "Remote service error", std::move(subCode), std::move(subMsg)};
}

std::string ErrorResponseXml(const GatewayError& error) {
  XmlWriter xml;
  xml.Open("error_response");
  xml.Number("code", error.code);
  xml.Text("msg", error.msg);
  // Empty sub fields are left out, so of the builders here only ServiceRefusal yields sub_code and
  // sub_msg.
  if (!error.subCode.empty()) xml.Text("sub_code", error.subCode);
  if (!error.subMsg.empty()) xml.Text("sub_msg", error.subMsg);
  return xml.Finish();
}

}  // namespace marketsim
