// The service link's reference tables (categories, properties, values), products, and the
// seller's shop, shop categories and postage templates.
#include <list>
#include <unordered_map>

#include "velqor/link/goods_conversion.h"
#include "velqor/link/plug_taobao.h"

namespace {

// Comma-separated column lists, sent as each query's fields.
constexpr char16_t kCategoryFields[] = u"cid,parent_cid,name,sort_order,status";
constexpr char16_t kPropertyFields[] =
    u"pid,parent_pid,parent_vid,name,is_key_prop,is_sale_prop,is_color_prop,is_enum_prop,is_input_prop,"
    u"is_item_prop,must,multi,child_template,status,sort_order";
constexpr char16_t kValueFields[] = u"pid,prop_name,vid,name,status,sort_order";
constexpr char16_t kProductFields[] =
    u"product_id,outer_id,tsc,cid,cat_name,props,props_str,name,binds,binds_str,sale_props,sale_props_str,"
    u"price,desc,pic_url,product_imgs,product_prop_imgs,created,modified";
// Changes since this moment: the whole table.
constexpr char16_t kSinceEver[] = u"1970-01-01 00:00:00";

// Keeps the 32 bits as they are, so 4294967295 becomes -1 (the conversion is modular since C++20).
int32_t Id(uint32_t value) { return static_cast<int32_t>(value); }

// Hangs the answered categories below `root`. A category goes below its parent whether the
// parent came before it, comes after it, or already hangs below the root; one whose chain of
// parents never reaches the root (a parent that never comes, or a cycle) is dropped. Children
// keep the answer's order.
void BuildCategoryTree(const std::list<CTOPItemCat>& answer, tag_TbCategory& root) {
  // Owns each kept category until it is moved into the tree. Categories whose status is neither
  // empty nor "normal" are never made.
  std::vector<std::unique_ptr<tag_TbCategory>> nodes;
  for (const CTOPItemCat& cat : answer) {
    if (!cat.status.empty() && cat.status != u"normal") continue;
    auto node = std::make_unique<tag_TbCategory>();
    node->id = Id(cat.cid);
    node->pid = Id(cat.parent_cid);
    node->name = cat.name;
    node->sort = Id(cat.sort_order);
    nodes.push_back(std::move(node));
  }
  const size_t count = nodes.size();
  // These raw pointers stay valid after nodes[i] is moved into the tree, so a later child can
  // still find a parent that is already attached.
  std::vector<tag_TbCategory*> placed(count);
  std::unordered_map<int32_t, size_t> byId;  // the first answered category of each id
  for (size_t i = 0; i < count; ++i) {
    placed[i] = nodes[i].get();
    byId.emplace(nodes[i]->id, i);
  }

  // Whether each category's chain of parents reaches the root, followed once per category.
  enum class Reach : uint8_t { kUnknown, kFollowing, kYes, kNo };
  std::vector<Reach> reach(count, Reach::kUnknown);
  for (size_t start = 0; start < count; ++start) {
    std::vector<size_t> chain;
    Reach found = Reach::kNo;
    // Walks up the parents until it meets a settled category, a pid of 0, a missing parent or one
    // already below root. E.g. for the answer A(id 5, pid 0), B(id 7, pid 5): start 0 settles A as
    // kYes; start 1 follows B to A, which is already kYes, so B is kYes too.
    for (size_t at = start;;) {
      if (reach[at] == Reach::kYes || reach[at] == Reach::kNo) {
        found = reach[at];
        break;
      }
      // A kFollowing entry can only lie on the chain being followed now, since every earlier chain
      // was settled when it ended. found stays kNo, so the whole cycle is dropped.
      if (reach[at] == Reach::kFollowing) break;  // a cycle
      reach[at] = Reach::kFollowing;
      chain.push_back(at);
      const int32_t parent = nodes[at]->pid;
      if (parent == 0) {
        found = Reach::kYes;
        break;
      }
      const auto answered = byId.find(parent);
      if (answered != byId.end()) {
        at = answered->second;
        continue;
      }
      // A parent missing from the answer counts only if root's tree already holds it.
      found = FindTbCategory(parent, &root) ? Reach::kYes : Reach::kNo;
      break;
    }
    // The whole chain is settled at once, so each category is followed at most once over all
    // starts.
    for (const size_t link : chain) reach[link] = found;
  }

  // Categories are attached in answer order. A child may be attached to a parent that is itself
  // attached later, because the parent's node keeps its address when its unique_ptr moves.
  for (size_t i = 0; i < count; ++i) {
    if (reach[i] != Reach::kYes) continue;
    const int32_t parentId = placed[i]->pid;
    tag_TbCategory* parent = &root;
    if (parentId != 0) {
      const auto answered = byId.find(parentId);
      // A parent missing from the answer must be one that FindTbCategory found while settling
      // reach, so parent is not null here.
      parent = answered != byId.end() ? placed[answered->second] : FindTbCategory(parentId, &root);
    }
    AddTbCategoryChild(std::move(nodes[i]), parent);
  }
}

}  // namespace

// Returns 1 only when the service answers a non-empty category list, which is then hung below
// root. Returns 0 without a service, for a null root or on any failure, and then leaves root
// untouched.
int CPlugTaobao::GetItemCats(tag_TbCategory* root) {
  IPelmora2* service = Service();
  if (!service || !root) return 0;
  tag_ItemCatsQuery query;
  query.fields = kCategoryFields;
  query.datetime = kSinceEver;
  int32_t total = 0;
  ServiceReturned<std::list<CTOPItemCat>> cats(*service, u"list_TaobaoItemCategory");
  if (service->GetItemCats(&query, &total, cats.out(), nullptr) != 0 || !cats || cats->empty()) return 0;
  BuildCategoryTree(*cats, *root);
  return 1;
}

// Appends one row per answered property to table, without clearing it first. It returns the
// service's result, so a 0 that comes with no list appends nothing and still reports success.
int32_t CPlugTaobao::GetItemProps(int32_t cid, std::vector<tag_TbProperty>& table) {
  IPelmora2* service = Service();
  if (!service) return rc::kFail;
  tag_ItemPropsQuery query;
  query.fields = kPropertyFields;
  query.cid = cid;
  query.datetime = kSinceEver;
  int32_t total = 0;
  ServiceReturned<std::list<CTOPItemProp>> props(*service, u"list_TaobaoItemProp");
  const int32_t result = service->GetItemProps(&query, &total, props.out(), nullptr);
  if (result != 0 || !props) return result;
  for (const CTOPItemProp& prop : *props) {
    tag_TbProperty row;
    row.pid = Id(prop.pid);
    row.name = prop.name;
    row.ppid = Id(prop.parent_pid);
    row.pvid = Id(prop.parent_vid);
    row.key = prop.is_key_prop;
    row.sale = prop.is_sale_prop;
    row.color = prop.is_color_prop;
    row.enumerated = prop.is_enum_prop;
    row.input = prop.is_input_prop;
    row.must = prop.must;
    row.multi = prop.multi;
    // An empty child template leaves the row's default value in place.
    if (!prop.child_template.empty()) row.child_template = prop.child_template;
    row.sort = Id(prop.sort_order);
    table.push_back(std::move(row));
  }
  return result;
}

// Works as GetItemProps does: it appends value rows to table and returns the service's result.
int32_t CPlugTaobao::GetItemPropValues(int32_t cid, std::vector<tag_TbValue>& table) {
  IPelmora2* service = Service();
  if (!service) return rc::kFail;
  tag_PropValuesQuery query;
  query.fields = kValueFields;
  query.cid = cid;
  query.datetime = kSinceEver;
  int32_t total = 0;
  ServiceReturned<std::list<CTOPItemPropValue>> values(*service, u"list_TaobaoItemPropValue");
  const int32_t result = service->GetItemPropValues(&query, &total, values.out(), nullptr);
  if (result != 0 || !values) return result;
  for (const CTOPItemPropValue& value : *values) {
    tag_TbValue row;
    row.pid = Id(value.pid);
    row.vid = Id(value.vid);
    row.name = value.name;
    row.sort = Id(value.sort_order);
    table.push_back(std::move(row));
  }
  return result;
}

// Returns 1 and copies the answer into product only on success; cid is sent as decimal text.
int CPlugTaobao::GetProduct(AbortHandle stop, tstring_view props, int64_t cid, ProductItem& product) {
  IPelmora2* service = Service();
  if (!service) return 0;
  tag_ProductQuery query;
  query.fields = kProductFields;
  query.cid = DecimalText(cid);
  query.props = props;
  ServiceReturned<ProductItem> answer(*service, u"ProductItem");
  if (service->GetProduct(&query, answer.out(), stop) != 0 || !answer) return 0;
  product = *answer;
  return 1;
}

// Appends the answered categories after whatever list already holds. Returns 1 on success, else 0
// with list unchanged.
int CPlugTaobao::GetSellerCats(AbortHandle stop, tstring_view nick, std::list<TOPSellerCat>& list) {
  IPelmora2* service = Service();
  if (!service) return 0;
  const tstring seller(nick);
  ServiceReturned<std::list<TOPSellerCat>> cats(*service, u"list_TOPSellerCat");
  if (service->GetSellerCats(seller.c_str(), cats.out(), stop) != 0 || !cats) return 0;
  list.insert(list.end(), cats->begin(), cats->end());
  return 1;
}

int CPlugTaobao::GetPostages(std::list<TOPPostage>& list, AbortHandle stop) {
  IPelmora2* service = Service();
  if (!service) return 0;
  ServiceReturned<std::list<TOPPostage>> postages(*service, u"list_TOPPostage");
  if (service->GetPostages(postages.out(), stop) != 0 || !postages) return 0;
  list.insert(list.end(), postages->begin(), postages->end());
  return 1;
}

// Overwrites shop only when the service answers; otherwise returns 0.
int CPlugTaobao::GetShop(AbortHandle stop, tstring_view nick, TaobaoShop& shop) {
  IPelmora2* service = Service();
  if (!service) return 0;
  const tstring seller(nick);
  ServiceReturned<TaobaoShop> answer(*service, u"TaobaoShop");
  if (service->GetShop(seller.c_str(), answer.out(), stop) != 0 || !answer) return 0;
  shop = *answer;
  return 1;
}
