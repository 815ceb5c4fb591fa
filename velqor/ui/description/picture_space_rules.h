#pragma once
// The picture-space picker's rules that need no widget: where its page is, how the page's
// "tba:" answers are read, and the percent-decoding they use.
#include "shared/tstring.h"

// The picture list page on the seller host ("scheme://host[:port]", a trailing "/" allowed);
// empty without a host.
tstring PictureListAddress(tstring_view sellerHost);

// Copies the text, turning each "%" with two hexadecimal digits into the byte it stands for. A
// run of such bytes that forms UTF-8 gives the characters it encodes; a byte that does not
// belong to such a sequence gives the character of that code (0x00 to 0xFF). A "%" without two
// hexadecimal digits after it stays as it is.
tstring UrlPercentDecode(tstring_view text);

// What the picker does with a navigation of its page.
struct PictureSpaceNavigation {
  enum class Action {
    kProceed,  // not a "tba:" address: the page goes there
    kIgnore,   // a "tba:" address that asks for nothing: cancelled, the picker stays
    kCancel,   // cancelled, and the picker closes without a choice
    kChoose,   // cancelled, and the picker closes with `address` chosen
  };
  Action action = Action::kProceed;
  tstring address;
};

// "tba:windowclose" closes the picker; "tba:spaceImage" followed somewhere by "=" chooses the
// percent-decoded text after that "=", when it is an http or https address without control
// characters, and otherwise closes the picker without a choice ("tba:" and the words in any
// letter case). Other "tba:" addresses are ignored; every other address proceeds.
PictureSpaceNavigation DecidePictureSpaceNavigation(tstring_view url);
