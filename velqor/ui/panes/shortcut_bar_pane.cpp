/*
 * Builds a pane of foldable trees: a bold caption, then for each tree a caption button and the
 * tree, all inserted before a trailing stretch. Create calls Build and then unfolds only the first
 * tree. A caption click goes through FoldAfterCaptionClick, which leaves at most that tree
 * unfolded, and SetUnfolded then shows or hides each tree and sets its arrow. Left and right
 * clicks on a tree are passed, together with the tree, to OnTreeClick and OnTreeRightClick.
 */
#include "velqor/ui/panes/shortcut_bar_pane.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/panes/pane_tree.h"

namespace {

constexpr int kPaneCaptionPoints = 10;

}  // namespace

std::vector<bool> FoldAfterCaptionClick(std::vector<bool> unfolded, int clicked) {
  // An index outside the trees changes nothing, so the current folding is kept.
  if (clicked < 0 || clicked >= static_cast<int>(unfolded.size())) return unfolded;
  for (size_t i = 0; i < unfolded.size(); ++i)
    unfolded[i] = static_cast<int>(i) == clicked ? !unfolded[i] : false;
  return unfolded;
}

CBrenquilShortcutBarPane::CBrenquilShortcutBarPane(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(new QLabel(caption, this)) {
  caption_->setObjectName(QStringLiteral("PaneCaption"));
  QFont font = caption_->font();
  font.setPointSize(kPaneCaptionPoints);
  font.setBold(true);
  caption_->setFont(font);
  caption_->setContentsMargins(6, 4, 6, 4);
  caption_->setAutoFillBackground(true);
  caption_->setBackgroundRole(QPalette::Mid);

  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->addWidget(caption_);
  // Unfolded trees share the room by their heights; this takes the rest (all of it when every
  // tree is folded), so folded captions stay at the top.
  layout_->addStretch(1);
}

void CBrenquilShortcutBarPane::Create() {
  Build();
  UnfoldOnly(0);
}

QString CBrenquilShortcutBarPane::Caption() const { return caption_->text(); }

QTreeWidget* CBrenquilShortcutBarPane::Tree(int index) const {
  return index >= 0 && index < TreeCount() ? sections_[static_cast<size_t>(index)].tree : nullptr;
}

int CBrenquilShortcutBarPane::IndexOf(const QTreeWidget* tree) const {
  for (int i = 0; i < TreeCount(); ++i)
    if (sections_[static_cast<size_t>(i)].tree == tree) return i;
  return -1;
}

bool CBrenquilShortcutBarPane::IsUnfolded(int index) const {
  const QTreeWidget* tree = Tree(index);
  // Folded means hidden, so the tree's visibility is its folding state; an index out of range
  // reads as folded.
  return tree && !tree->isHidden();
}

QToolButton* CBrenquilShortcutBarPane::CaptionButton(int index) const {
  return index >= 0 && index < TreeCount() ? sections_[static_cast<size_t>(index)].caption : nullptr;
}

QTreeWidgetItem* CBrenquilShortcutBarPane::Item(PaneItem role, int64_t id) const {
  for (const Section& section : sections_)
    if (QTreeWidgetItem* item = FindPaneItem(section.tree, role, id)) return item;
  return nullptr;
}

QTreeWidget* CBrenquilShortcutBarPane::AddTree(const QString& caption, int height) {
  // Ids count on from kFirstTree by the tree's position, so the first tree gets kFirstTree and its
  // button is named "Caption" followed by that id.
  const int id = panes_ids::kFirstTree + TreeCount();
  // A button shows itself pressed only while the cursor is over it and clicks only when released
  // there: the caption's folding needs nothing more.
  auto* button = new QToolButton(this);
  button->setObjectName(QStringLiteral("Caption%1").arg(id));
  button->setText(caption);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setAutoRaise(false);
  auto* tree = new CPaneTree(height, this);
  tree->setObjectName(QString::number(id));
  const int index = TreeCount();
  sections_.push_back({button, tree});
  // The stretch added in the constructor is the layout's last entry, so inserting before it keeps
  // the trees in the order they were added.
  const int end = layout_->count() - 1;  // before the stretch
  layout_->insertWidget(end, button);
  // The tree's stretch factor is its height, so unfolded trees share the spare room in proportion
  // to their heights.
  layout_->insertWidget(end + 1, tree, height);

  // The captured index is this section's position, taken before the section was appended.
  connect(button, &QToolButton::clicked, this, [this, index] { OnCaptionClick(index); });
  connect(tree, &CPaneTree::leftClicked, this, [this, tree](QTreeWidgetItem* item) { OnTreeClick(tree, item); });
  connect(tree, &CPaneTree::rightClicked, this,
          [this, tree](QTreeWidgetItem* item, const QPoint& at) { OnTreeRightClick(tree, item, at); });
  return tree;
}

void CBrenquilShortcutBarPane::OnCaptionClick(int index) {
  std::vector<bool> unfolded;
  for (int i = 0; i < TreeCount(); ++i) unfolded.push_back(IsUnfolded(i));
  SetUnfolded(FoldAfterCaptionClick(std::move(unfolded), index));
}

void CBrenquilShortcutBarPane::UnfoldOnly(int index) {
  std::vector<bool> unfolded(static_cast<size_t>(TreeCount()), false);
  if (index >= 0 && index < TreeCount()) unfolded[static_cast<size_t>(index)] = true;
  SetUnfolded(unfolded);
}

void CBrenquilShortcutBarPane::SetUnfolded(const std::vector<bool>& unfolded) {
  for (size_t i = 0; i < sections_.size(); ++i) {
    // The vector must hold one flag per section; both callers here build it from TreeCount.
    sections_[i].tree->setVisible(unfolded[i]);
    sections_[i].caption->setArrowType(unfolded[i] ? Qt::DownArrow : Qt::RightArrow);
  }
}
