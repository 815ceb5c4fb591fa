/*
 * Goes through a description's pictures in document order and checks each address with
 * AnalyseImageAddress. A foreign picture is looked up in the image map, or else moved by the mover
 * and recorded there, and its new address is then spliced in through SetSrc. The progress
 * callbacks and the stop event are served once per picture. The result carries new text only when
 * at least one address really changed.
 */
#include "velqor/link/desc_images_convert.h"

#include <vector>

#include "velqor/link/desc_images_html.h"

DescConversion ConvertDescription(tstring_view html, const DescImageContext& context,
                                  const DescImageProgress& progress, platform::Event* stop) {
  DescConversion result;
  CHtmlDocument document;
  // A text the parser rejects gives an empty result: nothing changed, no counts, and `range` is
  // never called.
  if (!document.LoadHtml(html)) return result;
  std::vector<CHtmlElementRef> images = document.GetImages();
  if (progress.range) progress.range(static_cast<int>(images.size()));

  for (size_t index = 0; index < images.size(); ++index) {
    const CHtmlElementRef& image = images[index];
    const tstring address = image.GetSrc();
    const std::optional<DescImageAddress> picture = AnalyseImageAddress(address, context.pictureDomain);
    // Without a map nothing is looked up or moved. Pictures in the seller's own folder, and
    // addresses that do not qualify, are passed over.
    if (picture && picture->folder != context.ownFolder && context.map) {
      std::optional<tag_GoodsDescImageContent> moved = context.map->FindPicture(picture->folder, picture->fileName);
      if (!moved) {
        // A missing mover counts as a failed move.
        const std::optional<MovedPicture> copy = context.mover ? context.mover(address, *picture) : std::nullopt;
        if (copy) {
          moved = tag_GoodsDescImageContent{address, picture->folder, picture->fileName, copy->newAddress,
                                            copy->localFile};
          // AddPicture records nothing while the map holds no account, so the same picture
          // appearing again in this description is moved again.
          context.map->AddPicture(*moved);
        } else {
          ++result.failed;
        }
      }
      // A recorded picture with no known new address is left as it was and is not counted as
      // failed. SetSrc refuses a "src" that has no "=".
      if (moved && !moved->newimgsrc.empty() && image.SetSrc(moved->newimgsrc)) {
        result.changed = true;
        ++result.replaced;
      }
    }
    // Reported for every picture, skipped ones included, so the last index is the count minus one.
    if (progress.position) progress.position(static_cast<int>(index));
    // Checked after the picture is done, so its replacement still counts.
    if (stop && stop->IsSet()) break;
  }

  if (result.changed) {
    const std::optional<CHtmlElementRef> body = document.GetBody();
    // A fragment without BODY is returned whole.
    result.html = body ? body->GetInnerHtml() : document.GetHtml();
  }
  return result;
}
