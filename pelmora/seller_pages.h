#pragma once
// The seller's own web pages that the plug-in drives directly: the shop-window pages, which put a
// whole list of items into the shop window or take them out, and the logistics trace query of a
// trade. The requests themselves are members of the web-page client (CTaobaoWebService); what
// they send is built here.
#include <list>

#include "shared/tstring.h"

namespace pelmora {

// The shop-window form bodies: the fixed fields, then "&productID=" and the id for each id in
// list order.
tstring BuildRecommendBody(const std::list<tstring>& ids);
tstring BuildUnrecommendBody(const std::list<tstring>& ids);

// The logistics host's trace query for a trade.
tstring LogisticsTracePath(tstring_view tradeId);

}  // namespace pelmora
