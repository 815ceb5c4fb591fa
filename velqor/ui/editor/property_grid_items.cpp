/*
 * Builds the top-level items of a category from the tables the lookup returns, and converts them
 * to and from the props and input texts. LoadCategory wraps the rebuild in the observer's reset
 * calls. ApplyProps and ApplyInputValues find items by pid across the whole tree and call
 * SelectValue or SetValueText on them; these can cascade new children that later pairs then reach.
 * The Get methods and FreeTexts walk the tree depth first with the file-local helpers.
 */
#include "velqor/ui/editor/property_grid_items.h"

#include <cctype>
#include <utility>
#include <vector>

#include "velqor/foundation/numbers.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/store/tb_res_manager.h"

namespace {

// A decimal number as the C library reads one: blanks, a sign, then at least one digit.
bool IsNumberText(tstring_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) ++at;
  // For " -7" the blanks and the sign are passed and 7 is a digit, so the result is true; "-" and
  // an empty text give false.
  return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
}

// Every part is kept, empty ones included. "a;;b;" gives a, empty, b, empty, and an empty text
// gives one empty part.
std::vector<tstring> SplitParts(tstring_view text, char16_t separator) {
  std::vector<tstring> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == tstring_view::npos ? tstring_view::npos : end - start));
    if (end == tstring_view::npos) return parts;
    start = end + 1;
  }
}

// The item's pairs, and for a single choice those of the items its choice brought, depth first;
// free texts add none.
void AppendProps(const CCustomPropertyGridItem& item, tstring& out) {
  if (item.IsInput()) return;
  item.WriteProps(out);
  // A single choice writes its own pair, then recurses because its children come from its cascade.
  // A multiple choice is not recursed here because its own WriteProps already writes its check
  // boxes, so recursing would write each pair twice.
  if (item.GetKind() != CCustomPropertyGridItem::kSingleChoice) return;
  for (const auto& child : item.Children()) AppendProps(*child, out);
}

// Free texts at the end of their branch, depth first.
void AppendInputs(const CCustomPropertyGridItem::ItemList& items, bool ids, tstring& out, bool& written) {
  for (const auto& item : items) {
    // An item with children is never written itself, only its descendants. So of each chain only
    // the free text at its end counts.
    if (!item->Children().empty()) {
      AppendInputs(item->Children(), ids, out, written);
      continue;
    }
    if (!item->IsInput()) continue;
    // The chain text is built once with ids off, only to test that it is not empty. Both the ids
    // list and the texts list skip the same items this way, which keeps their fields aligned.
    tstring chain;
    item->WriteInput(chain, false);
    if (chain.empty()) continue;
    if (written) out += u',';
    item->WriteInput(out, ids);
    written = true;
  }
}

}  // namespace

CPropertyGridItems::CPropertyGridItems(TbResLookup lookup) : lookup_(std::move(lookup)) {}

const tag_TbRes* CPropertyGridItems::Res() const { return cid_ != 0 && lookup_ ? lookup_(cid_) : nullptr; }

void CPropertyGridItems::LoadCategory(int32_t cid) {
  // The reset must enclose the clear, because the model's indexes hold raw pointers to the items
  // being destroyed.
  if (observer_) observer_->BeginReset();
  items_.clear();
  keyCount_ = 0;
  cid_ = cid;
  IPropertyItemHost& host = *this;
  if (const tag_TbRes* res = Res()) {
    for (const tag_TbProperty& property : res->properties) {
      if (property.sale || property.ppid != 0) continue;
      tstring caption = property.must ? property.name + u"*" : property.name;
      std::unique_ptr<CCustomPropertyGridItem> item;
      if (property.multi) {
        item = std::make_unique<CCustomItemCheckBoxs>(host, cid, property, *res, std::move(caption));
      } else if (property.enumerated) {
        item = std::make_unique<CCustomItemComboBox>(host, cid, property, *res, std::move(caption));
      } else {
        item = std::make_unique<CCustomItemInput>(host, cid, property.pid, std::move(caption), 0, 0);
        item->SetRequired(property.must != 0);
      }
      // Key properties come first, in their order; the others follow in theirs.
      const size_t position = property.key ? static_cast<size_t>(keyCount_++) : items_.size();
      // Example: for properties A (key), B and C (key) in table order, A goes to 0, B appends at
      // 1, and C goes to 1, pushing B to 2. The result is A, C, B.
      items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
    }
  }
  if (observer_) observer_->EndReset();
}

int CPropertyGridItems::RowOf(const CCustomPropertyGridItem* item) const {
  if (!item) return -1;
  // A top-level item has no parent, so it is looked up in items_. Either way the search is a
  // linear scan of the siblings.
  const ItemList& siblings = item->Parent() ? item->Parent()->Children() : items_;
  for (size_t row = 0; row < siblings.size(); ++row)
    if (siblings[row].get() == item) return static_cast<int>(row);
  return -1;
}

void CPropertyGridItems::ApplyProps(tstring_view props) {
  for (const tstring& pair : SplitParts(props, u';')) {
    const size_t colon = pair.find(u':');
    // A trailing empty piece after the last ";" also has no colon, so it ends the loop as well.
    if (colon == tstring::npos) return;
    const tstring_view vid = tstring_view(pair).substr(colon + 1);
    if (!IsNumberText(vid)) continue;
    if (CCustomPropertyGridItem* item = FindPropertyItemByPid(items_, TextToInt(tstring_view(pair).substr(0, colon))))
      item->SelectValue(TextToInt(vid));
  }
}

void CPropertyGridItems::ApplyInputValues(tstring_view pids, tstring_view texts) {
  const size_t count = CountCommaFields(pids);
  if (count == 0 || count != CountCommaFields(texts)) return;
  for (size_t field = 0; field < count; ++field) {
    CCustomPropertyGridItem* item = FindPropertyItemByPid(items_, TextToInt(GetField(u',', pids, field)));
    if (!item) continue;
    // Each text field is a ";"-separated chain, consumed from the front as ApplyInputParts
    // descends.
    std::vector<tstring> parts = SplitParts(GetField(u',', texts, field), u';');
    ApplyInputParts(*item, parts, 0);
  }
}

// Below the top the parts come in pairs, name then value; the top takes a value alone.
void CPropertyGridItems::ApplyInputParts(CCustomPropertyGridItem& item, std::vector<tstring>& parts, int depth) {
  // A multiple choice has no free text to fill.
  if (item.GetKind() == CCustomPropertyGridItem::kMultiChoice) return;
  const auto take = [&parts] {
    if (parts.empty()) return tstring();
    tstring front = std::move(parts.front());
    parts.erase(parts.begin());
    return front;
  };
  const tstring name = depth > 0 ? take() : tstring();
  // Example: for parts "red;Size;L", the top item takes red. Its first child then takes Size as
  // its name and L as its value, and its caption becomes "Size*".
  tstring value = take();
  if (item.GetKind() == CCustomPropertyGridItem::kSingleChoice) {
    auto& choice = static_cast<CCustomItemComboBox&>(item);
    bool listed = false;
    for (const CCustomItemComboBox::Entry& entry : choice.Entries()) listed = listed || entry.text == value;
    if (!listed) {
      // A text the list does not hold is the free text of "其它", which comes as the child.
      if (!choice.TakesInput()) return;
      // The name and value go back to the front, so the free-text child that selecting the last
      // entry creates consumes them one level down. At the top the name is empty and leaves the
      // child's caption alone. The last entry is the one the combo box's constructor appends when
      // the property takes input.
      parts.insert(parts.begin(), {name, value});
      value = choice.Entries().back().text;
    }
  }
  item.SetValueText(value);
  if (!name.empty()) item.SetCaption(name + u"*");
  // Only the first child is followed; the parts left over once the chain ends are dropped.
  if (!parts.empty() && !item.Children().empty()) ApplyInputParts(*item.Children().front(), parts, depth + 1);
}

tstring CPropertyGridItems::GetProps() const {
  tstring props;
  for (const auto& item : items_) AppendProps(*item, props);
  return props;
}

tstring CPropertyGridItems::GetInputValues(bool ids) const {
  tstring text;
  bool written = false;
  AppendInputs(items_, ids, text, written);
  return text;
}

std::vector<FreeTextValue> CPropertyGridItems::FreeTexts() const {
  std::vector<FreeTextValue> texts;
  const auto walk = [&texts](auto&& self, const ItemList& items) -> void {
    for (const auto& item : items) {
      if (item->IsInput()) {
        tstring text = item->GetValueText().value_or(tstring());
        if (!text.empty()) texts.push_back(FreeTextValue{item->Caption(), std::move(text)});
      }
      // The lambda receives itself as self because a lambda cannot name itself for recursion.
      // Children are visited after their parent, which gives grid order.
      self(self, item->Children());
    }
  };
  walk(walk, items_);
  return texts;
}

tstring CPropertyGridItems::GetKeyProps() const {
  const tag_TbRes* res = Res();
  tstring props;
  for (const auto& item : items_) {
    // Whether an item is a key property is read from the tables, by its pid, rather than from the
    // item.
    const tag_TbProperty* property = FindTbProperty(res, item->Pid());
    if (property && property->key) AppendProps(*item, props);
  }
  if (!props.empty() && props.back() != u';') props += u';';
  return props;
}
