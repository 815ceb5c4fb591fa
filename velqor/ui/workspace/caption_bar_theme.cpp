/*
 * Keeps the three view buttons' captions, widths, rectangles and state bits, and turns mouse
 * positions into those states. A press marks the visible, enabled button under the point; moves
 * set hot and track whether a pressed button still has the mouse; a release inside the pressed
 * button selects it and returns its id. Layout must run again after a caption or width changes,
 * because hit tests use the stored rectangles.
 */
#include "velqor/ui/workspace/caption_bar_theme.h"

#include "velqor/ui/command_ids.h"

CaptionNames CaptionNamesFor(const QString& name) {
  const QString lastTwo = name.right(2);
  // A name shorter than two characters gives its whole self to all three captions.
  return CaptionNames{name + QStringLiteral("列表"), lastTwo + QStringLiteral("明细"), lastTwo + QStringLiteral("描述")};
}

CCaptionBarTheme::CCaptionBarTheme() {
  parts_.emplace_back(workspace_ids::kShowList, QStringLiteral("记录列表"), kListWidth);
  parts_.emplace_back(workspace_ids::kShowDetail, QStringLiteral("记录明细"), kOtherWidth);
  parts_.emplace_back(workspace_ids::kShowHtml, QStringLiteral("记录描述"), kOtherWidth);
}

CCaptionBarThemePart* CCaptionBarTheme::Part(int id) {
  for (CCaptionBarThemePart& part : parts_)
    if (part.Id() == id) return &part;
  return nullptr;
}

void CCaptionBarTheme::Layout(const QRect& bar, const TextWidth& textWidth) {
  int left = bar.left();
  for (CCaptionBarThemePart& part : parts_) {
    int width = part.Width();
    const int caption = textWidth ? textWidth(part.Caption()) : 0;
    // A 78-wide button with a 75-pixel caption grows to 83, since 75 is more than 78 - 8 = 70.
    if (caption > width - kCaptionMargin) width = caption + kCaptionMargin;
    part.SetRect(QRect(left, bar.top(), width, kButtonHeight));
    // Hidden buttons still take their room, so the other buttons keep their places.
    left += width;
  }
}

void CCaptionBarTheme::Select(int id) {
  for (CCaptionBarThemePart& part : parts_) {
    // Clearing the bit on every part first leaves at most one part selected; an unknown id selects
    // none.
    const unsigned state = part.State() & ~CCaptionBarThemePart::kSelected;
    part.SetState(part.Id() == id ? state | CCaptionBarThemePart::kSelected : state);
  }
}

void CCaptionBarTheme::SetViewName(const QString& name) {
  const CaptionNames names = CaptionNamesFor(name);
  // Parts are indexed in constructor order: list, detail, description.
  parts_[0].SetCaption(names.list);
  parts_[1].SetCaption(names.detail);
  parts_[2].SetCaption(names.description);
}

void CCaptionBarTheme::SetFirstButtonWidth(int width) { parts_[0].SetWidth(width); }

CCaptionBarThemePart* CCaptionBarTheme::PartAt(const QPoint& at) {
  for (CCaptionBarThemePart& part : parts_)
    if (part.Visible() && part.Enabled() && part.Rect().contains(at)) return &part;
  return nullptr;
}

bool CCaptionBarTheme::MousePress(const QPoint& at) {
  CCaptionBarThemePart* part = PartAt(at);
  if (!part) return false;
  part->SetState(part->State() | CCaptionBarThemePart::kPressed | CCaptionBarThemePart::kPressedInside);
  return true;
}

bool CCaptionBarTheme::MouseMove(const QPoint& at) {
  bool changed = false;
  for (CCaptionBarThemePart& part : parts_) {
    const bool inside = part.Visible() && part.Enabled() && part.Rect().contains(at);
    unsigned state = inside ? part.State() | CCaptionBarThemePart::kHot : part.State() & ~CCaptionBarThemePart::kHot;
    // Pressed-inside follows the mouse only on a pressed part, so dragging back onto it restores
    // the pressed look.
    if (part.Has(CCaptionBarThemePart::kPressed))
      state = inside ? state | CCaptionBarThemePart::kPressedInside : state & ~CCaptionBarThemePart::kPressedInside;
    changed |= state != part.State();
    part.SetState(state);
  }
  return changed;
}

std::optional<int> CCaptionBarTheme::MouseRelease(const QPoint& at, bool* changed) {
  std::optional<int> clicked;
  bool any = false;
  for (CCaptionBarThemePart& part : parts_) {
    if (!part.Has(CCaptionBarThemePart::kPressed)) continue;
    // A press may begin on one part and end elsewhere; only a release inside the part that was
    // pressed counts as a click.
    if (part.Visible() && part.Enabled() && part.Rect().contains(at)) clicked = part.Id();
    part.SetState(part.State() & ~(CCaptionBarThemePart::kPressed | CCaptionBarThemePart::kPressedInside));
    any = true;
  }
  if (clicked) Select(*clicked);
  if (changed) *changed = any;
  return clicked;
}

bool CCaptionBarTheme::MouseLeft(bool hasFocus) {
  bool changed = false;
  for (CCaptionBarThemePart& part : parts_) {
    unsigned clear = CCaptionBarThemePart::kHot | CCaptionBarThemePart::kPressed;
    if (!hasFocus) clear |= CCaptionBarThemePart::kPressedInside;
    const unsigned state = part.State() & ~clear;
    changed |= state != part.State();
    part.SetState(state);
  }
  return changed;
}
