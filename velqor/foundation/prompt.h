#pragma once
// Message boxes. Core code and jobs ask through this interface; the window layer shows the box
// (outside texts as plain text, never as markup) and tests answer from a script.
#include "shared/tstring.h"

// Buttons (low four bits of the type) and icon (next four bits), as the boxes are described.
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbOkCancel = 0x1;
inline constexpr unsigned kMbYesNoCancel = 0x3;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconWarning = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;

// The button that answered.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The caption of a box that names none: the application's title.
inline constexpr char16_t kDefaultCaption[] = u"Velqor";

class IPrompt {
 public:
  // Shows the box on the user-interface thread and returns the button pressed. An empty caption
  // stands for kDefaultCaption.
  virtual int MessageBox(tstring_view text, tstring_view caption, unsigned type) = 0;

 protected:
  ~IPrompt() = default;
};
