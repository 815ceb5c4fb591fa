#pragma once
// The HTML editor's rules that need no widget: what a set text becomes as a document, and what
// the link, picture and font dialogs may put into it.
#include <QString>
#include <optional>

#include "shared/tstring.h"

// A text containing "<body" (any letter case) is the whole document as it stands; any other text
// (also the empty one) is the inside of the body of "<html><head></head><body>%s</body></html>".
tstring DocumentTextOf(tstring_view text);

// The address a link gets from what the user typed: an address with "http", "https", "ftp" or
// "mailto" as its scheme, or one without a scheme, which gets "http://" (as "www.x.com/a");
// nothing for an empty text, control characters, or any other scheme ("javascript:", "file:").
std::optional<QString> LinkAddressOf(const QString& typed);

// The address of a picture put into a description: an http or https address (also typed
// without a scheme); nothing otherwise. A description's pictures must load for every buyer.
std::optional<QString> PictureAddressOf(const QString& typed);

// The markup of a picture with its alternative text, both quoted for their attribute.
QString PictureMarkupOf(const QString& address, const QString& alternative);

// The font sizes of the font dialog: the document's sizes 1 to 7.
inline constexpr int kSmallestFontSize = 1;
inline constexpr int kLargestFontSize = 7;
