#pragma once
// Two helpers of the text helpers that need a window: reading a control's text into a growable
// text, and moving a child control up or down within its parent.
class CMyString;
class QWidget;

// Empties `text` and reads the control's text into it: the edit text of a line edit or an
// editable combo box, the current item of another combo box, a button's or label's caption,
// else the window title. Returns `text`.
CMyString& SetFromWindow(CMyString& text, const QWidget* window);

// Moves a child control down by `dy` pixels (up when negative) within `parent`, or within its
// own parent when `parent` is null; its size and stacking order stay as they are. Nothing
// happens when the control is not a child of that parent.
void OffsetWindowY(QWidget* parent, QWidget* window, int dy);
