#pragma once
// Converting one description: every picture whose address lies on the picture servers, in a
// folder other than the seller's own, is moved into the seller's picture space (once: the image
// map remembers it), and its "src" is replaced by the picture-space address. Nothing else of the
// description changes.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/event.h"
#include "shared/tstring.h"
#include "velqor/link/desc_images_address.h"
#include "velqor/link/desc_images_map.h"

// What moving one picture gave: its address in the picture space and its local copy (empty when
// no copy was kept).
struct MovedPicture {
  tstring newAddress;
  tstring localFile;
};

// Moves one foreign picture (downloads it, uploads it); none when the download or the upload
// failed.
using PictureMover = std::function<std::optional<MovedPicture>(tstring_view address, const DescImageAddress& picture)>;

struct DescImageContext {
  tstring pictureDomain;  // the picture servers' domain
  int64_t ownFolder = 0;  // the seller's user id: pictures in that folder are the seller's own
  CDescImageMap* map = nullptr;
  PictureMover mover;
};

// Progress over the description's pictures: `range` with their count before the first, then
// `position` with each picture's index once it is done. Either may be empty.
struct DescImageProgress {
  std::function<void(int count)> range;
  std::function<void(int index)> position;
};

struct DescConversion {
  bool changed = false;
  tstring html;      // the converted description, when changed
  int replaced = 0;  // addresses replaced
  int failed = 0;    // pictures whose download or upload failed; their addresses stay as they were
};

// Converts the description. The new text is the content of its BODY element when it has one,
// else the whole text. `stop` (may be null) ends the conversion after the current picture; what
// was converted until then counts.
DescConversion ConvertDescription(tstring_view html, const DescImageContext& context,
                                  const DescImageProgress& progress, platform::Event* stop);
