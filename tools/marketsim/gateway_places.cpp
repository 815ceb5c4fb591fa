// The marketplace's clock and its table of areas.
#include "tools/marketsim/gateway_methods.h"

namespace marketsim {

namespace {

// Writes the simulator's current time as the only child of the answer.
void TimeGet(Call& call, XmlWriter& xml) { xml.Text("time", call.now()); }

// Lists every area of the shop without any filter; the areas element is written even when there
// are none.
void AreasGet(Call& call, XmlWriter& xml) {
  xml.Open("areas");
  for (const Area& area : call.shop.areas) {
    xml.Open("area");
    xml.Unsigned("id", area.id);
    xml.Number("type", area.type);
    xml.Text("name", area.name);
    xml.Unsigned("parent_id", area.parentId);
    xml.Text("zip", area.zip);
    xml.Close();
  }
  xml.Close();
}

}  // namespace

// Both methods are registered with kNone, so they answer without a session.
std::vector<MethodEntry> PlaceAndTimeMethods() {
  return {
      {"taobao.time.get", SessionRule::kNone, TimeGet},
      {"taobao.areas.get", SessionRule::kNone, AreasGet},
  };
}

}  // namespace marketsim
