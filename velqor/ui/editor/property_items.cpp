/*
 * Implements the grid's item kinds and the tree they form: each item owns its children and knows
 * its parent. Once an item is in the tree, every child added or removed and every change is
 * reported through the host's observer. Selecting a single choice cascades: a real value brings
 * the child property it opens, and "other" brings a free-text chain whose depth comes from a child
 * template. Each filled level of a free text then adds one more level. Writers turn the tree back
 * into pid:vid pairs and input chains.
 */
#include "velqor/ui/editor/property_items.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/format.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/store/tb_res_manager.h"

namespace {

// Every pair ends with ";", so pairs concatenate straight into a props text; Pair(20000, 3) gives
// "20000:3;".
tstring Pair(int32_t pid, int32_t vid) { return platform::Format(u"%d:%d;", pid, vid); }

// The ";"-separated parts of a child template; an empty part after the last ";" does not count.
int CountTemplateParts(tstring_view text) {
  if (text.empty()) return 0;
  int parts = static_cast<int>(std::count(text.begin(), text.end(), u';')) + 1;
  // "a;b;" has two ";", so 3 parts less the trailing empty one gives 2; "a;b" also gives 2.
  if (text.back() == u';') --parts;
  return parts;
}

tstring TemplatePart(const tag_TbProperty* property, int index) {
  if (!property || index < 0) return {};
  return GetField(u';', property->child_template, static_cast<size_t>(index));
}

}  // namespace

// ---- CCustomPropertyGridItem ----

CCustomPropertyGridItem::CCustomPropertyGridItem(IPropertyItemHost& host, int32_t cid, int32_t pid, tstring caption)
    : host_(host), cid_(cid), pid_(pid), caption_(std::move(caption)) {}

void CCustomPropertyGridItem::SetCaption(tstring caption) {
  caption_ = std::move(caption);
  Changed();
}

const CCustomPropertyGridItem* CCustomPropertyGridItem::TopAncestor() const {
  const CCustomPropertyGridItem* item = this;
  while (item->parent_) item = item->parent_;
  return item;
}

void CCustomPropertyGridItem::Changed() {
  // Without an observer the change is simply not reported.
  if (IPropertyGridObserver* observer = host_.Observer()) observer->ItemChanged(this);
}

void CCustomPropertyGridItem::RemoveChildren() {
  if (children_.empty()) return;
  IPropertyGridObserver* observer = host_.Observer();
  // The removal is announced before the vector changes, so the model still sees the old rows
  // between begin and end.
  if (observer) observer->BeginRemoveChildren(this, 0, static_cast<int>(children_.size()) - 1);
  // The children are moved into a local and destroyed only after EndRemoveChildren returns. clear
  // makes the moved-from vector definitely empty.
  ItemList gone = std::move(children_);
  children_.clear();
  if (observer) observer->EndRemoveChildren();
}

CCustomPropertyGridItem* CCustomPropertyGridItem::AddChild(std::unique_ptr<CCustomPropertyGridItem> child) {
  IPropertyGridObserver* observer = host_.Observer();
  // The new row is the current size because the child is appended.
  if (observer) observer->BeginAddChild(this, static_cast<int>(children_.size()));
  child->parent_ = this;
  children_.push_back(std::move(child));
  if (observer) observer->EndAddChild();
  return children_.back().get();
}

// Adds a child without notifying anyone. It is used by the multiple choice's constructor, while
// the item is not yet in the tree.
void CCustomPropertyGridItem::AdoptChild(std::unique_ptr<CCustomPropertyGridItem> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
}

// ---- CCustomItemInput ----

CCustomItemInput::CCustomItemInput(IPropertyItemHost& host, int32_t cid, int32_t pid, tstring caption, int level,
                                   int levels)
    : CCustomPropertyGridItem(host, cid, pid, std::move(caption)), level_(level), levels_(levels) {}

void CCustomItemInput::WriteInput(tstring& out, bool ids) const {
  if (ids) {
    // The ids form writes the pid of the top-level item of its branch, not the text's own pid.
    out += platform::Format(u"%d", TopAncestor()->Pid());
    return;
  }
  // The chain runs from the top-level item down to this text. Example: a choice of pid 5 set to
  // "other", its free text "red", then a level-1 text "L" named Size. The choice is skipped and
  // the result is "red;Size;L", the form ApplyInputParts reads back.
  std::vector<const CCustomPropertyGridItem*> chain;
  for (const CCustomPropertyGridItem* item = this; item; item = item->Parent()) chain.push_back(item);
  bool first = true;
  for (auto item = chain.rbegin(); item != chain.rend(); ++item) {
    // A single choice of this pid is the one whose "其它" this text stands for.
    if ((*item)->GetKind() == kSingleChoice && (*item)->Pid() == Pid()) continue;
    const tstring value = (*item)->GetValueText().value_or(tstring());
    if (first) {
      out += value;
      first = false;
    } else {
      out += platform::Format(u";%s;%s", (*item)->GetPropertyName().value_or(tstring()), value);
    }
  }
}

std::optional<tstring> CCustomItemInput::GetPropertyName() const {
  const tag_TbRes* res = host_.Res();
  if (level_ == 0) {
    const tag_TbProperty* property = FindTbProperty(res, Pid());
    // Level 0 is the property itself, so its name comes from its own table entry; an unknown pid
    // gives an empty name.
    return property ? property->name : tstring();
  }
  int steps = 0;
  const tag_TbProperty* holder = FindTbPropertyTemplate(res, Pid(), &steps);
  // Deeper levels take a part of the template, offset by the links followed to reach the property
  // holding it. Level 1 with 0 steps reads part 0.
  return TemplatePart(holder, level_ + steps - 1);
}

void CCustomItemInput::SetValueText(tstring_view text) {
  text_ = tstring(text);
  Changed();
  // The last level of a chain gets no child.
  if (level_ >= levels_) return;
  // Any change drops the levels below, and an emptied text adds none. So a chain holds its filled
  // levels plus at most one empty one.
  RemoveChildren();
  if (text_.empty()) return;
  int steps = 0;
  const tag_TbProperty* holder = FindTbPropertyTemplate(host_.Res(), Pid(), &steps);
  // The next level's caption is the template part at level_ + steps, one past this level's own
  // name, and is marked required with "*".
  auto next = std::make_unique<CCustomItemInput>(host_, Cid(), Pid(), TemplatePart(holder, level_ + steps) + u"*",
                                                 level_ + 1, levels_);
  next->expanded_ = true;
  AddChild(std::move(next));
}

// ---- CCustomItemCheckBox ----

CCustomItemCheckBox::CCustomItemCheckBox(IPropertyItemHost& host, int32_t cid, int32_t pid, int32_t vid, tstring name)
    : CCustomPropertyGridItem(host, cid, pid, std::move(name)), vid_(vid) {}

void CCustomItemCheckBox::SelectValue(int32_t vid) {
  // A vid that is not this box's is ignored, so the parent can pass every vid to every child. A
  // match only ever checks the box, never unchecks it.
  if (vid == vid_) SetChecked(true);
}

void CCustomItemCheckBox::WriteProps(tstring& out) const {
  if (checked_) out += Pair(Pid(), vid_);
}

void CCustomItemCheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Changed();
}

// ---- CCustomItemCheckBoxs ----

CCustomItemCheckBoxs::CCustomItemCheckBoxs(IPropertyItemHost& host, int32_t cid, const tag_TbProperty& property,
                                           const tag_TbRes& res, tstring caption)
    : CCustomPropertyGridItem(host, cid, property.pid, std::move(caption)) {
  SetRequired(property.must != 0);
  for (const tag_TbValue& value : res.values) {
    if (value.pid == property.pid)
      AdoptChild(std::make_unique<CCustomItemCheckBox>(host, cid, property.pid, value.vid, value.name));
  }
  // A multiple choice with no values has nothing to check and is read-only.
  expanded_ = !Children().empty();
  readOnly_ = Children().empty();
}

void CCustomItemCheckBoxs::SelectValue(int32_t vid) {
  for (const auto& child : Children()) child->SelectValue(vid);
}

void CCustomItemCheckBoxs::WriteProps(tstring& out) const {
  for (const auto& child : Children()) child->WriteProps(out);
}

// ---- CCustomItemComboBox ----

CCustomItemComboBox::CCustomItemComboBox(IPropertyItemHost& host, int32_t cid, const tag_TbProperty& property,
                                         const tag_TbRes& res, tstring caption)
    : CCustomPropertyGridItem(host, cid, property.pid, std::move(caption)) {
  SetRequired(property.must != 0);
  // Entry 0 is an empty entry meaning nothing chosen. An index above 0 is therefore a real value,
  // which is why WriteProps and Cascade test selected_ <= 0.
  entries_.push_back(Entry{});
  for (const tag_TbValue& value : res.values) {
    if (value.pid == property.pid) entries_.push_back(Entry{value.name, value.vid});
  }
  takesInput_ = property.input != 0;
  // The "other" entry goes last with vid 0; ApplyInputParts relies on this when it selects
  // Entries().back().
  if (takesInput_) entries_.push_back(Entry{kOther, 0});
  // Only the empty entry is present, so no choice can be made.
  readOnly_ = entries_.size() == 1;
}

void CCustomItemComboBox::SelectValue(int32_t vid) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].vid == vid) {
      Select(static_cast<int>(i));
      return;
    }
  }
}

void CCustomItemComboBox::WriteProps(tstring& out) const {
  if (selected_ <= 0) return;
  const int32_t vid = entries_[static_cast<size_t>(selected_)].vid;
  // vid 0 marks the "other" entry, which is written as kOtherVid.
  out += Pair(Pid(), vid == 0 ? kOtherVid : vid);
}

std::optional<tstring> CCustomItemComboBox::GetValueText() const {
  // A negative selection reads as an empty text rather than as nothing.
  if (selected_ < 0) return tstring();
  return entries_[static_cast<size_t>(selected_)].text;
}

// A text that matches no entry leaves the selection as it is.
void CCustomItemComboBox::SetValueText(tstring_view text) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].text == text) {
      Select(static_cast<int>(i));
      return;
    }
  }
}

void CCustomItemComboBox::Select(int index) {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
  selected_ = index;
  Changed();
  // The cascade runs even when the same index is chosen again, rebuilding the children; this is
  // why the delegate compares values before setting them.
  Cascade();
}

void CCustomItemComboBox::Cascade() {
  RemoveChildren();
  if (selected_ <= 0) return;
  const tag_TbRes* res = host_.Res();
  if (!res) return;
  const int32_t vid = entries_[static_cast<size_t>(selected_)].vid;
  const tag_TbProperty* child = nullptr;
  // A real value opens the child property whose ppid and pvid match. The "other" entry instead
  // uses this property's own table entry to decide whether a free text applies.
  if (vid != 0) {
    for (const tag_TbProperty& property : res->properties) {
      if (property.ppid == Pid() && property.pvid == vid) {
        child = &property;
        break;
      }
    }
  } else {
    child = FindTbProperty(res, Pid());
  }
  // A multi-value child, or one that is neither enumerated nor takes input, gets no row.
  if (!child || child->multi || (!child->enumerated && !child->input)) return;

  if (vid != 0) {
    AddChild(std::make_unique<CCustomItemComboBox>(host_, Cid(), *child, *res, child->name + u"*"));
    return;
  }
  // "其它": a free text for this property, heading a chain as long as the nearest child template
  // up the parent links, less the links followed to reach it.
  int steps = 0;
  const tag_TbProperty* holder = FindTemplateProperty(child, res, &steps);
  // Example: a template holder with three parts, reached by one link, gives levels = 3 - 1 = 2, so
  // the chain can grow through levels 0, 1 and 2. A negative difference is clamped to 0, and with
  // no holder the free text gets no further levels.
  const int levels = holder ? std::max(0, CountTemplateParts(holder->child_template) - steps) : 0;
  // The free text shares this choice's pid. That is how WriteInput recognises this choice in the
  // chain and skips it.
  auto input = std::make_unique<CCustomItemInput>(host_, Cid(), Pid(), Caption(), 0, levels);
  input->SetRequired(child->must != 0);
  AddChild(std::move(input));
}

// ---- search ----

CCustomPropertyGridItem* FindPropertyItemByPid(const CCustomPropertyGridItem::ItemList& items, int32_t pid) {
  // The search is depth first and tests a parent before its children, so when a free text shares
  // its choice's pid, the choice is the one found.
  for (const auto& item : items) {
    if (item->Pid() == pid) return item.get();
    if (CCustomPropertyGridItem* found = FindPropertyItemByPid(item->Children(), pid)) return found;
  }
  return nullptr;
}
