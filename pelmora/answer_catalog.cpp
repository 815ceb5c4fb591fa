/*
 * Maps catalogue answers onto service records through field tables: each FieldRule pairs an
 * element name with either a member of the record or a function that reads a nested list into the
 * record. RecordReader turns a table into the per-element reader that the answer-level helpers
 * apply. The public readers differ only in the answer name, the container name, whether a child
 * element name is given, and the table. The shop-category table fills CTOPItemCat like the
 * item-category table but leaves out status and sort_order, so those members are not read from a
 * shop-category answer.
 */
#include "pelmora/answer_catalog.h"

namespace pelmora {
namespace {

const FieldRule<CTOPItemCat> kItemCatRules[] = {
    {u"cid", &CTOPItemCat::cid},
    {u"parent_cid", &CTOPItemCat::parent_cid},
    {u"sort_order", &CTOPItemCat::sort_order},
    {u"name", &CTOPItemCat::name},
    {u"status", &CTOPItemCat::status},
    {u"is_parent", &CTOPItemCat::is_parent},
};

// The marketplace's shop categories carry no status or sort order.
const FieldRule<CTOPItemCat> kShopCatRules[] = {
    {u"cid", &CTOPItemCat::cid},
    {u"parent_cid", &CTOPItemCat::parent_cid},
    {u"name", &CTOPItemCat::name},
    {u"is_parent", &CTOPItemCat::is_parent},
};

// A property value read on its own carries cid, pid, status and alias; nested in a property it
// takes only name and vid, through ReadPropertyValues.
const FieldRule<CTOPItemPropValue> kPropValueRules[] = {
    {u"cid", &CTOPItemPropValue::cid},
    {u"pid", &CTOPItemPropValue::pid},
    {u"vid", &CTOPItemPropValue::vid},
    {u"sort_order", &CTOPItemPropValue::sort_order},
    {u"prop_name", &CTOPItemPropValue::prop_name},
    {u"name", &CTOPItemPropValue::name},
    {u"name_alias", &CTOPItemPropValue::name_alias},
    {u"status", &CTOPItemPropValue::status},
    {u"is_parent", &CTOPItemPropValue::is_parent},
};

// Inside a property a value gives only its name and id.
void ReadPropertyValues(CTOPItemProp& prop, const AnswerNode& values) {
  // Each child becomes a default-constructed value with only name and vid set, so all its other
  // members keep their defaults.
  AppendEveryChild(prop.prop_values, &values, [](const AnswerNode& child) {
    CTOPItemPropValue value;
    value.name = AnswerText(FirstBelow(child, u"name"));
    value.vid = AnswerNumber(FirstBelow(child, u"vid"));
    return value;
  });
}

// The last entry is a function, not a member: ReadPropertyValues gets the prop_values element and
// appends each of its children to prop.prop_values.
const FieldRule<CTOPItemProp> kPropRules[] = {
    {u"pid", &CTOPItemProp::pid},
    {u"parent_pid", &CTOPItemProp::parent_pid},
    {u"parent_vid", &CTOPItemProp::parent_vid},
    {u"sort_order", &CTOPItemProp::sort_order},
    {u"name", &CTOPItemProp::name},
    {u"child_template", &CTOPItemProp::child_template},
    {u"status", &CTOPItemProp::status},
    {u"is_key_prop", &CTOPItemProp::is_key_prop},
    {u"is_sale_prop", &CTOPItemProp::is_sale_prop},
    {u"is_color_prop", &CTOPItemProp::is_color_prop},
    {u"is_enum_prop", &CTOPItemProp::is_enum_prop},
    {u"is_input_prop", &CTOPItemProp::is_input_prop},
    {u"is_item_prop", &CTOPItemProp::is_item_prop},
    {u"must", &CTOPItemProp::must},
    {u"multi", &CTOPItemProp::multi},
    {u"is_allow_alias", &CTOPItemProp::is_allow_alias},
    {u"prop_values", &ReadPropertyValues},
};

void ReadProductImages(ProductItem& product, const AnswerNode& images) {
  AppendEveryChild(product.product_imgs, &images, [](const AnswerNode& child) {
    // Built by aggregate initialisation, so the texts land in product_img's members in declaration
    // order: id, url, position; unlike an item's pictures, id and position stay text.
    return ProductItem::product_img{AnswerText(FirstBelow(child, u"id")), AnswerText(FirstBelow(child, u"url")),
                                    AnswerText(FirstBelow(child, u"position"))};
  });
}

void ReadProductPropImages(ProductItem& product, const AnswerNode& images) {
  AppendEveryChild(product.product_prop_imgs, &images, [](const AnswerNode& child) {
    // Same positional construction, with props second, between id and url.
    return ProductItem::product_prop_img{
        AnswerText(FirstBelow(child, u"id")), AnswerText(FirstBelow(child, u"props")),
        AnswerText(FirstBelow(child, u"url")), AnswerText(FirstBelow(child, u"position"))};
  });
}

// Every field of a product is a text, its cid included, and its description is taken as it
// stands, entities and all.
const FieldRule<ProductItem> kProductRules[] = {
    {u"product_id", &ProductItem::product_id},
    {u"outer_id", &ProductItem::outer_id},
    {u"tsc", &ProductItem::tsc},
    {u"cid", &ProductItem::cid},
    {u"cat_name", &ProductItem::cat_name},
    {u"props", &ProductItem::props},
    {u"props_str", &ProductItem::props_str},
    {u"name", &ProductItem::name},
    {u"binds", &ProductItem::binds},
    {u"binds_str", &ProductItem::binds_str},
    {u"sale_props", &ProductItem::sale_props},
    {u"sale_props_str", &ProductItem::sale_props_str},
    {u"price", &ProductItem::price},
    {u"desc", &ProductItem::desc},
    {u"pic_url", &ProductItem::pic_url},
    {u"product_imgs", &ReadProductImages},
    {u"product_prop_imgs", &ReadProductPropImages},
    {u"created", &ProductItem::created},
    {u"modified", &ProductItem::modified},
};

// Seller categories add pic_url and carry no status or is_parent, unlike the marketplace's
// categories.
const FieldRule<TOPSellerCat> kSellerCatRules[] = {
    {u"cid", &TOPSellerCat::cid},
    {u"parent_cid", &TOPSellerCat::parent_cid},
    {u"sort_order", &TOPSellerCat::sort_order},
    {u"name", &TOPSellerCat::name},
    {u"pic_url", &TOPSellerCat::pic_url},
};

}  // namespace

// These three readers pass a container and take every child of it, whatever each child element is
// called.
ResultCode ReadItemCatsAnswer(const AnswerNode* root, AnswerList<CTOPItemCat>& cats) {
  return ReadEveryChildAnswer(root, u"itemcats_get_response", u"item_cats", RecordReader(kItemCatRules), cats);
}

ResultCode ReadItemPropsAnswer(const AnswerNode* root, AnswerList<CTOPItemProp>& props) {
  return ReadEveryChildAnswer(root, u"itemprops_get_response", u"item_props", RecordReader(kPropRules), props);
}

ResultCode ReadItemPropValuesAnswer(const AnswerNode* root, AnswerList<CTOPItemPropValue>& values) {
  return ReadEveryChildAnswer(root, u"itempropvalues_get_response", u"prop_values", RecordReader(kPropValueRules),
                              values);
}

// One record from the product element; ownership reaches the caller through the unique_ptr.
ResultCode ReadProductAnswer(const AnswerNode* root, std::unique_ptr<ProductItem>& product) {
  return ReadRecordAnswer(root, u"product_get_response", u"product", RecordReader(kProductRules), product);
}

// Both also pass the child element name, shop_cat or seller_cat, to ReadNamedChildrenAnswer; shop
// categories reuse CTOPItemCat with the shorter table.
ResultCode ReadShopCatsAnswer(const AnswerNode* root, AnswerList<CTOPItemCat>& cats) {
  return ReadNamedChildrenAnswer(root, u"shopcats_list_get_response", u"shop_cats", u"shop_cat",
                                 RecordReader(kShopCatRules), cats);
}

ResultCode ReadSellerCatsAnswer(const AnswerNode* root, AnswerList<TOPSellerCat>& cats) {
  return ReadNamedChildrenAnswer(root, u"sellercats_list_get_response", u"seller_cats", u"seller_cat",
                                 RecordReader(kSellerCatRules), cats);
}

}  // namespace pelmora
