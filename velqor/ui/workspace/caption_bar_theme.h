#pragma once
// The caption bar's three view buttons without the widget: their captions, places, states and the
// mouse handling that sets them. The bar (caption_bar.h) paints them and feeds it the mouse.
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class CCaptionBarThemePart {
 public:
  // State flags.
  static constexpr unsigned kHot = 1;            // the mouse is over it
  static constexpr unsigned kPressed = 2;
  static constexpr unsigned kSelected = 4;       // its view is shown
  static constexpr unsigned kPressedInside = 8;  // pressed, with the mouse inside

  CCaptionBarThemePart(int id, QString caption, int width) : id_(id), caption_(std::move(caption)), width_(width) {}

  int Id() const { return id_; }
  const QString& Caption() const { return caption_; }
  void SetCaption(QString caption) { caption_ = std::move(caption); }
  const QRect& Rect() const { return rect_; }
  void SetRect(const QRect& rect) { rect_ = rect; }
  int Width() const { return width_; }
  void SetWidth(int width) { width_ = width; }
  unsigned State() const { return state_; }
  void SetState(unsigned state) { state_ = state; }
  bool Has(unsigned flag) const { return (state_ & flag) != 0; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

 private:
  int id_;
  QString caption_;
  int width_;
  QRect rect_;
  unsigned state_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
};

class CCaptionBarTheme {
 public:
  static constexpr int kListWidth = 116;
  static constexpr int kTaskListWidth = 272;  // the list button alone fills the bar
  static constexpr int kOtherWidth = 78;
  static constexpr int kButtonHeight = 27;
  static constexpr int kCaptionMargin = 8;

  // Measures a caption in the bar's font.
  using TextWidth = std::function<int(const QString&)>;

  // The list button "记录列表", the editor button "记录明细" and the description button "记录描述".
  CCaptionBarTheme();

  const std::vector<CCaptionBarThemePart>& Parts() const { return parts_; }
  CCaptionBarThemePart* Part(int id);

  // Places the buttons left to right from the bar's left edge, each as wide as its width, or as
  // its caption plus the margin when that is wider.
  void Layout(const QRect& bar, const TextWidth& textWidth);
  // Only the part of that id is selected.
  void Select(int id);
  // "%s列表" with the whole name, "%s明细" and "%s描述" with its last two characters.
  void SetViewName(const QString& name);
  void SetFirstButtonWidth(int width);

  // The mouse. Each returns whether a state changed (the bar repaints); a release inside the
  // pressed part clicks it: the part is selected and its id returned.
  bool MousePress(const QPoint& at);
  bool MouseMove(const QPoint& at);
  std::optional<int> MouseRelease(const QPoint& at, bool* changed = nullptr);
  // The mouse left the bar: nothing is hot or pressed; the pressed-inside flag stays while the bar
  // has the focus.
  bool MouseLeft(bool hasFocus);

  // The visible, enabled part under the point, or null.
  CCaptionBarThemePart* PartAt(const QPoint& at);

 private:
  std::vector<CCaptionBarThemePart> parts_;
};

// The three captions for a view name.
struct CaptionNames {
  QString list;
  QString detail;
  QString description;
};
CaptionNames CaptionNamesFor(const QString& name);
