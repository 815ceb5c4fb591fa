#pragma once
// Readers of the catalogue answers: the marketplace's categories, a category's properties and
// their values, a standard product, the marketplace's shop categories and a seller's own shop
// categories.
#include "pelmora/answer_reading.h"
#include "shared/service_records.h"

namespace pelmora {

// "itemcats_get_response", "itemprops_get_response", "itempropvalues_get_response": a list only
// when the container ("item_cats", "item_props", "prop_values") exists, of every child of it.
ResultCode ReadItemCatsAnswer(const AnswerNode* root, AnswerList<CTOPItemCat>& cats);
ResultCode ReadItemPropsAnswer(const AnswerNode* root, AnswerList<CTOPItemProp>& props);
ResultCode ReadItemPropValuesAnswer(const AnswerNode* root, AnswerList<CTOPItemPropValue>& values);

// "product_get_response": the children of "product"; 0x81010102 when there is no "product".
ResultCode ReadProductAnswer(const AnswerNode* root, std::unique_ptr<ProductItem>& product);

// "shopcats_list_get_response" and "sellercats_list_get_response": always a list, of the
// "shop_cat" children of "shop_cats" and the "seller_cat" children of "seller_cats".
ResultCode ReadShopCatsAnswer(const AnswerNode* root, AnswerList<CTOPItemCat>& cats);
ResultCode ReadSellerCatsAnswer(const AnswerNode* root, AnswerList<TOPSellerCat>& cats);

}  // namespace pelmora
