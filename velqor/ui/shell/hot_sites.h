#pragma once
// The hot-site list: the top bar's "热站导航" menu of useful web sites, read from "WebList.xml" in
// the program folder once and kept until exit. Choosing an entry opens its link in the desktop's
// browser.
//
// The file: root "BRENQUIL_Velqor_WebList" (any letter case) whose "Lable" is the menu's caption;
// in document order, "WEB" and "ITEM" elements are entries ("Lable", "link"), which may hold
// entries of their own (a submenu), and a "Line" element starts a new group before the next entry
// of its level.
#include <QAction>
#include <memory>
#include <optional>
#include <vector>

#include "shared/tstring.h"

class QMenu;
class QToolButton;

struct tag_WebList {
  std::optional<tstring> link;
  std::optional<tstring> label;
  bool beginGroup = false;  // a separator stands before the entry
  std::vector<std::unique_ptr<tag_WebList>> children;
};

// The list of the file; a root labelled "热站导航" without entries when the file is missing, does
// not parse or has another root.
std::unique_ptr<tag_WebList> ReadWebListFile(tstring_view path);
// The program's list ("WebList.xml" in the program folder), read on the first call and kept until
// exit. User-interface thread only.
const tag_WebList& LoadWebList(tstring_view programFolder);

// The control's caption becomes the root's label and its menu one entry per child of the root;
// the control is hidden when the menu holds none.
void FillWebListPopup(QToolButton& control, const tag_WebList& root);
// One entry in `menu`: a submenu for a node with children, else a CWebListBtn.
void AddWebListControl(QMenu& menu, const tag_WebList& node);

// A menu entry that opens its node's link (when it has one) in the desktop's browser.
class CWebListBtn final : public QAction {
  Q_OBJECT

 public:
  CWebListBtn(const tag_WebList& node, QObject* parent);
  const tag_WebList& Node() const { return node_; }

 private:
  void Open();

  const tag_WebList& node_;
};
