// The picture space: pictures, their categories, and uploads into it.
#include "tools/marketsim/gateway_error.h"
#include "tools/marketsim/gateway_methods.h"

namespace marketsim {

namespace {

// Passed to call.Page by PictureGet as the page size to use when none is sent and as the largest
// page size.
constexpr int64_t kDefaultPicturePageSize = 40;
constexpr int64_t kMaxPicturePageSize = 100;

// The picture_path is not kept on the record; the shop builds it from the stored key. The deleted
// flag is written as the text "deleted" or "undeleted".
void WritePicture(XmlWriter& xml, const ShopData& shop, const Picture& picture) {
  xml.Open("picture");
  xml.Unsigned("picture_id", picture.pictureId);
  xml.Unsigned("picture_category_id", picture.categoryId);
  xml.Text("picture_path", shop.SpacePictureUrl(picture.key));
  xml.Text("title", picture.title);
  xml.Number("sizes", picture.sizes);
  xml.Text("pixel", picture.pixel);
  xml.Text("status", picture.status);
  xml.Text("deleted", picture.deleted ? "deleted" : "undeleted");
  xml.Text("created", picture.created);
  xml.Text("modified", picture.modified);
  xml.Close();
}

// Keeps only the caller's pictures that pass every filter sent. An absent id or category matches
// every picture, and an empty title matches every picture because find of "" returns 0. Times are
// checked with InTimeRange: modified_time as a lower bound only, start_date and end_date against
// the creation time.
void PictureGet(Call& call, XmlWriter& xml) {
  const std::optional<uint64_t> id = call.OptionalId("picture_id");
  const std::optional<uint64_t> category = call.OptionalId("picture_category_id");
  const std::string title = call.Text("title");
  const std::string modifiedSince = call.Text("modified_time");
  const std::string start = call.Text("start_date");
  const std::string end = call.Text("end_date");
  const Paging paging = call.Page(kDefaultPicturePageSize, kMaxPicturePageSize);
  std::vector<const Picture*> found;
  for (const Picture& picture : call.shop.pictures) {
    if (picture.nick != call.nick() || (id && picture.pictureId != *id) ||
        (category && picture.categoryId != *category) || picture.title.find(title) == std::string::npos ||
        !InTimeRange(picture.modified, modifiedSince, "") || !InTimeRange(picture.created, start, end)) {
      continue;
    }
    // Deleted pictures are not dropped here; WritePicture marks them as deleted.
    found.push_back(&picture);
  }
  const std::vector<const Picture*> page = PageOf(found, paging);
  if (!page.empty()) {
    xml.Open("pictures");
    for (const Picture* picture : page) WritePicture(xml, call.shop, *picture);
    xml.Close();
  }
  // Counts every match before paging, not only the page. The pictures element is left out when the
  // page is empty.
  xml.Unsigned("total_results", found.size());
}

// Lists the caller's categories, or only the one named by picture_category_id. The
// picture_categories element is written even when nothing matches.
void PictureCategoryGet(Call& call, XmlWriter& xml) {
  const std::optional<uint64_t> id = call.OptionalId("picture_category_id");
  xml.Open("picture_categories");
  for (const PictureCategory& category : call.shop.pictureCategories) {
    if (category.nick != call.nick() || (id && category.id != *id)) continue;
    // Counts the pictures of this category that are not deleted, looking at every picture of the
    // shop whatever its nick.
    int64_t total = 0;
    for (const Picture& picture : call.shop.pictures) {
      if (picture.categoryId == category.id && !picture.deleted) ++total;
    }
    xml.Open("picture_category");
    xml.Unsigned("picture_category_id", category.id);
    xml.Text("picture_category_name", category.name);
    xml.Number("position", category.position);
    xml.Text("type", category.type);
    xml.Number("total", total);
    xml.Text("created", category.created);
    xml.Text("modified", category.modified);
    xml.Close();
  }
  xml.Close();
}

// The picture goes into the category sent, 0 being the space's top; its title is "title", or
// the file's name when no title is sent.
void PictureUpload(Call& call, XmlWriter& xml) {
  const std::string& fileTitle = call.Required("image_input_title");
  const uint64_t category = call.OptionalId("picture_category_id").value_or(0);
  // Category 0 needs no check. Any other category must belong to the caller, and the upload is
  // refused before the image is read.
  if (category != 0) {
    bool known = false;
    for (const PictureCategory& c : call.shop.pictureCategories) known |= c.id == category && c.nick == call.nick();
    if (!known) throw ServiceRefusal("picture-category-not-exist", "图片分类不存在");
  }
  const UploadedFile& file = call.RequiredImage();
  Picture picture;
  picture.pictureId = call.shop.NextId();
  picture.categoryId = category;
  picture.nick = call.nick();
  // The bytes are stored in the caller's picture folder and only the returned key is kept;
  // WritePicture turns the key back into a path.
  picture.key = call.shop.StorePicture(call.shop.PictureFolderOf(call.nick()), file.bytes);
  picture.title = call.Text("title").empty() ? fileTitle : call.Text("title");
  picture.sizes = static_cast<int64_t>(file.bytes.size());
  // A new picture starts with equal created and modified times.
  picture.created = picture.modified = call.now();
  // push_back copies the record into the shop; the answer is written from the local copy, which
  // holds the same values.
  call.shop.pictures.push_back(picture);
  WritePicture(xml, call.shop, picture);
}

}  // namespace

// All three picture methods are registered as needing a session.
std::vector<MethodEntry> PictureSpaceMethods() {
  return {
      {"taobao.picture.get", SessionRule::kRequired, PictureGet},
      {"taobao.picture.category.get", SessionRule::kRequired, PictureCategoryGet},
      {"taobao.picture.upload", SessionRule::kRequired, PictureUpload},
  };
}

}  // namespace marketsim
