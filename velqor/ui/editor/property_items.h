#pragma once
// The items of the item-property grid: one per item property of a category, of four kinds (a free
// text, a multiple choice with one check box per value, a single choice from a list, and the check
// box of one value), each turning the user's choice into its part of the goods fields `props`
// ("pid:vid;" pairs) and `input_pids` / `input_str` (free texts).
//
// Choosing in a single-choice list may bring a child item (a cascade: the child property of the
// chosen value, or a free text for the entry "其它"), and typing into a free text may bring the
// next item of its chain. Items ask the grid that holds them for the category's tables and tell
// it when children come and go, so a view can follow.
//
// No widgets: the grid's view shows these items through a model.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/store/tb_tables.h"

class CCustomPropertyGridItem;

// Told about every change of a grid's items, so that a view can follow.
class IPropertyGridObserver {
 public:
  // Around a change of every item at once (a category loaded).
  virtual void BeginReset() = 0;
  virtual void EndReset() = 0;
  // Around a change below one item (null: the top level).
  virtual void BeginRemoveChildren(CCustomPropertyGridItem* parent, int first, int last) = 0;
  virtual void EndRemoveChildren() = 0;
  virtual void BeginAddChild(CCustomPropertyGridItem* parent, int row) = 0;
  virtual void EndAddChild() = 0;
  // An item's caption, value or check changed.
  virtual void ItemChanged(CCustomPropertyGridItem* item) = 0;

 protected:
  ~IPropertyGridObserver() = default;
};

// What an item asks of the grid that holds it.
class IPropertyItemHost {
 public:
  // The tables of the grid's category, looked up afresh; null when there are none.
  virtual const tag_TbRes* Res() const = 0;
  // Who is told about changes; null for nobody.
  virtual IPropertyGridObserver* Observer() const = 0;

 protected:
  ~IPropertyItemHost() = default;
};

class CCustomPropertyGridItem {
 public:
  enum Kind { kCheckBox = 0, kInput = 1, kMultiChoice = 2, kSingleChoice = 3 };
  using ItemList = std::vector<std::unique_ptr<CCustomPropertyGridItem>>;

  CCustomPropertyGridItem(const CCustomPropertyGridItem&) = delete;
  CCustomPropertyGridItem& operator=(const CCustomPropertyGridItem&) = delete;
  virtual ~CCustomPropertyGridItem() = default;

  virtual int GetKind() const = 0;
  virtual bool IsInput() const { return false; }
  // Takes the value of a `props` pair of this item's pid.
  virtual void SelectValue(int32_t /*vid*/) {}
  // Appends the item's `input_pids` part (`ids`) or its `input_str` part.
  virtual void WriteInput(tstring& /*out*/, bool /*ids*/) const {}
  // Appends the item's "pid:vid;" pairs.
  virtual void WriteProps(tstring& /*out*/) const {}
  // The value shown beside the caption; nothing for items without one.
  virtual std::optional<tstring> GetValueText() const { return std::nullopt; }
  // The name a free text's chain writes before its value; nothing for other items.
  virtual std::optional<tstring> GetPropertyName() const { return std::nullopt; }
  // The value as text: a single choice selects the first entry of exactly that text, a free text
  // takes it; then the item's change handling runs (cascades, chains). Other items ignore it.
  virtual void SetValueText(tstring_view /*text*/) {}

  int32_t Cid() const { return cid_; }
  int32_t Pid() const { return pid_; }
  const tstring& Caption() const { return caption_; }
  void SetCaption(tstring caption);
  // A required property's caption is red.
  bool IsRequired() const { return required_; }
  void SetRequired(bool required) { required_ = required; }
  bool IsReadOnly() const { return readOnly_; }
  bool IsExpanded() const { return expanded_; }
  CCustomPropertyGridItem* Parent() const { return parent_; }
  const ItemList& Children() const { return children_; }
  // The top-most item of this one's branch (the item itself at the top level).
  const CCustomPropertyGridItem* TopAncestor() const;

 protected:
  CCustomPropertyGridItem(IPropertyItemHost& host, int32_t cid, int32_t pid, tstring caption);

  void RemoveChildren();
  CCustomPropertyGridItem* AddChild(std::unique_ptr<CCustomPropertyGridItem> child);
  // A child of an item that is still being made: nobody is told, the item comes with its children.
  void AdoptChild(std::unique_ptr<CCustomPropertyGridItem> child);
  void Changed();

  IPropertyItemHost& host_;
  bool readOnly_ = false;
  bool expanded_ = false;

 private:
  int32_t cid_;
  int32_t pid_;
  tstring caption_;
  bool required_ = false;
  CCustomPropertyGridItem* parent_ = nullptr;
  ItemList children_;
};

// A free text. Below the entry "其它" of a single choice it may head a chain: while its level is
// below the chain's number of levels, a text brings a child for the next part of the nearest
// child template up the property's parent links.
class CCustomItemInput final : public CCustomPropertyGridItem {
 public:
  CCustomItemInput(IPropertyItemHost& host, int32_t cid, int32_t pid, tstring caption, int level, int levels);

  int GetKind() const override { return kInput; }
  bool IsInput() const override { return true; }
  // `ids`: the pid of the branch's top item. Otherwise the chain from the top item down to this
  // one, single choices of this pid left out: the first item's value, then ";name;value" for each
  // further one.
  void WriteInput(tstring& out, bool ids) const override;
  std::optional<tstring> GetValueText() const override { return text_; }
  // Level 0: the property's name; further levels: their part of the child template.
  std::optional<tstring> GetPropertyName() const override;
  void SetValueText(tstring_view text) override;

  int Level() const { return level_; }
  int Levels() const { return levels_; }

 private:
  int level_;
  int levels_;
  tstring text_;
};

// One value of a multiple choice: its check box.
class CCustomItemCheckBox final : public CCustomPropertyGridItem {
 public:
  CCustomItemCheckBox(IPropertyItemHost& host, int32_t cid, int32_t pid, int32_t vid, tstring name);

  int GetKind() const override { return kCheckBox; }
  // Checks the box when the value is this one's (never unchecks).
  void SelectValue(int32_t vid) override;
  void WriteProps(tstring& out) const override;

  int32_t Vid() const { return vid_; }
  bool IsChecked() const { return checked_; }
  void SetChecked(bool checked);

 private:
  int32_t vid_;
  bool checked_ = false;
};

// A multiple choice: one check box per value of the property.
class CCustomItemCheckBoxs final : public CCustomPropertyGridItem {
 public:
  // Expanded when the property has values, read-only when it has none.
  CCustomItemCheckBoxs(IPropertyItemHost& host, int32_t cid, const tag_TbProperty& property, const tag_TbRes& res,
                       tstring caption);

  int GetKind() const override { return kMultiChoice; }
  void SelectValue(int32_t vid) override;
  void WriteProps(tstring& out) const override;
};

// A single choice: an empty entry, the property's values and, when the property also takes a
// free text, "其它".
class CCustomItemComboBox final : public CCustomPropertyGridItem {
 public:
  struct Entry {
    tstring text;
    int32_t vid = 0;  // 0 for the empty entry and for "其它"
  };
  static constexpr char16_t kOther[] = u"其它";
  static constexpr int32_t kOtherVid = 2147483647;  // the value `props` names "其它" with

  // Read-only when the list holds only the empty entry.
  CCustomItemComboBox(IPropertyItemHost& host, int32_t cid, const tag_TbProperty& property, const tag_TbRes& res,
                      tstring caption);

  int GetKind() const override { return kSingleChoice; }
  // Selects the first entry of that value id; an unknown id changes nothing.
  void SelectValue(int32_t vid) override;
  // Nothing for the empty entry or none; "pid:vid;", with 2147483647 for "其它".
  void WriteProps(tstring& out) const override;
  std::optional<tstring> GetValueText() const override;
  void SetValueText(tstring_view text) override;

  const std::vector<Entry>& Entries() const { return entries_; }
  // -1 when nothing is selected.
  int Selected() const { return selected_; }
  // Selects the entry and cascades: the children go, and the chosen value's child property (or,
  // for "其它", a free text) comes. Out of range selects nothing.
  void Select(int index);
  // Whether the list ends with "其它".
  bool TakesInput() const { return takesInput_; }

 private:
  void Cascade();

  std::vector<Entry> entries_;
  int selected_ = -1;
  bool takesInput_ = false;
};

// The item of a pid in the items and all their children, depth first; null when none.
CCustomPropertyGridItem* FindPropertyItemByPid(const CCustomPropertyGridItem::ItemList& items, int32_t pid);
