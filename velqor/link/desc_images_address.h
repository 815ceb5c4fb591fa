#pragma once
// Which description pictures are moved into the seller's picture space, and what their local
// copies are called.
//
// A picture qualifies when its address is an http or https address whose host lies on the
// picture servers' domain and whose path has a folder before the file name: the marketplace keeps
// every seller's pictures in a folder named after the seller's user id, so the decimal number at
// the start of that folder tells whose picture it is.
#include <cstdint>
#include <optional>

#include "shared/tstring.h"

struct DescImageAddress {
  int64_t folder = 0;  // the number at the start of the folder (0 when it starts with no digit)
  tstring fileName;    // the path's last segment, never empty
};

// The address's picture folder and file name; none when it does not qualify (see above). An empty
// domain lets nothing qualify. `pictureDomain` is matched by the host's whole labels, with or
// without its leading dot: ".example.com" takes "img01.example.com" and "example.com", not
// "badexample.com". The host is the one a download of the address connects to
// (ReadDownloadAddress), so an address holding a NUL or another control character, which no
// download fetches, never qualifies; blanks around an address are the reader's to remove.
std::optional<DescImageAddress> AnalyseImageAddress(tstring_view address, tstring_view pictureDomain);

// The picture servers' domain, from the same setting the plug-in reads: the environment variable
// PELMORA_PICTURE_DOMAIN when set, else "picture_domain" of "[pelmora]" in "Plugs/pelmora.ini"
// of the program folder; empty when neither names one.
tstring PictureServerDomain();

// The file name of a picture's local copy: the MD5 of the address as 32 hexadecimal digits, and
// the extension of the outside file name when it is a short run of letters and digits, else
// ".jpg". Nothing of the outside name but that extension reaches the disk.
tstring LocalCopyName(tstring_view address, tstring_view fileName);

// The leading run of decimal digits as a number: 0 for a text that starts with none; none when
// the digits do not fit in 63 bits.
std::optional<int64_t> LeadingDecimal(tstring_view text);
