/*
 * Reads the hot-site XML file into a tree of tag_WebList nodes and builds the tool button's menu
 * from it. BuildNode recurses over the entry elements and carries a pending Line marker to the
 * next entry of the same level. LoadWebList reads the program's file only on its first call and
 * hands out references to that static tree. The CWebListBtn actions keep their node by reference,
 * so the tree must outlive the menus.
 */
#include "velqor/ui/shell/hot_sites.h"

#include <QMenu>
#include <QToolButton>

#include "platform/ini_file.h"
#include "velqor/foundation/browser.h"
#include "velqor/foundation/xml_node.h"
#include "velqor/ui/qt_text.h"

namespace {

constexpr char16_t kRootName[] = u"BRENQUIL_Velqor_WebList";
constexpr char16_t kDefaultCaption[] = u"热站导航";

std::optional<tstring> Attribute(const tag_XmlNode& element, tstring_view name) {
  const tstring* value = GetXmlAttribute(element, name);
  return value ? std::optional<tstring>(*value) : std::nullopt;
}

bool IsEntry(const tag_XmlNode& element) {
  // Element names are compared ignoring ASCII case, so Web and item also count as entries.
  return platform::EqualsNoCaseAscii(element.name, u"WEB") || platform::EqualsNoCaseAscii(element.name, u"ITEM");
}

std::unique_ptr<tag_WebList> BuildNode(const tag_XmlNode& element) {
  auto node = std::make_unique<tag_WebList>();
  node->label = Attribute(element, u"Lable");
  node->link = Attribute(element, u"link");
  bool pendingLine = false;
  for (const std::unique_ptr<tag_XmlNode>& child : element.children) {
    if (IsEntry(*child)) {
      std::unique_ptr<tag_WebList> entry = BuildNode(*child);
      // A Line with no entry after it at its level is dropped, and several Lines in a row give
      // only one separator.
      entry->beginGroup = pendingLine;
      pendingLine = false;
      node->children.push_back(std::move(entry));
    } else if (platform::EqualsNoCaseAscii(child->name, u"Line")) {
      pendingLine = true;
    }
  }
  return node;
}

std::unique_ptr<tag_WebList> EmptyList() {
  auto root = std::make_unique<tag_WebList>();
  root->label = tstring(kDefaultCaption);
  return root;
}

}  // namespace

std::unique_ptr<tag_WebList> ReadWebListFile(tstring_view path) {
  const std::unique_ptr<tag_XmlNode> root = LoadXmlFile(path);
  // A missing, unparsable or wrongly rooted file gives the empty default rather than null, so
  // every caller gets a tree.
  if (!root || !platform::EqualsNoCaseAscii(root->name, kRootName)) return EmptyList();
  return BuildNode(*root);
}

const tag_WebList& LoadWebList(tstring_view programFolder) {
  // The list is a function-local static, so later calls ignore programFolder and return the first
  // list read.
  static const std::unique_ptr<tag_WebList> list = ReadWebListFile(tstring(programFolder) + u"/WebList.xml");
  return *list;
}

void FillWebListPopup(QToolButton& control, const tag_WebList& root) {
  control.setText(ToQString(root.label.value_or(tstring())));
  auto* menu = new QMenu(&control);
  for (const std::unique_ptr<tag_WebList>& child : root.children) AddWebListControl(*menu, *child);
  control.setMenu(menu);
  control.setVisible(!menu->actions().isEmpty());
}

void AddWebListControl(QMenu& menu, const tag_WebList& node) {
  // No separator is placed at the very top of a menu, even when its first entry follows a Line.
  if (node.beginGroup && !menu.actions().isEmpty()) menu.addSeparator();
  const QString caption = ToQString(node.label.value_or(tstring()));
  // A node with children becomes a submenu, and its own link is not used.
  if (!node.children.empty()) {
    QMenu* submenu = menu.addMenu(caption);
    for (const std::unique_ptr<tag_WebList>& child : node.children) AddWebListControl(*submenu, *child);
    return;
  }
  menu.addAction(new CWebListBtn(node, &menu));
}

CWebListBtn::CWebListBtn(const tag_WebList& node, QObject* parent)
    : QAction(ToQString(node.label.value_or(tstring())), parent), node_(node) {
  setData(-1);  // the entries have no command id of their own
  connect(this, &QAction::triggered, this, &CWebListBtn::Open);
}

void CWebListBtn::Open() {
  // An absent or empty link makes the entry do nothing.
  if (node_.link && !node_.link->empty()) OpenUrlInIE(*node_.link);
}
