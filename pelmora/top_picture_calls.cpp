/*
 * Sends the picture-carrying item and picture-space calls, choosing for each picture text between
 * a query with an address or path and a multipart upload of a local file. Local files go through
 * LoadAllowedPicture with the service's allowed folders; addresses for item and property pictures
 * are turned into picture-space paths with the configured picture domain. Each call clears the
 * answer tree first and returns rc::kFail before sending when loading, path lookup or form
 * building fails; otherwise the result is that of SendTopQuery or PostTopMultipart.
 */
#include "pelmora/top_picture_calls.h"

#include <optional>

#include "pelmora/last_error.h"
#include "pelmora/top_builders.h"
#include "pelmora/top_picture_source.h"
#include "pelmora/top_post.h"

namespace pelmora {
namespace {

constexpr char16_t kBadPictureAddress[] = u"分析图片空间url出错";

std::optional<PictureFile> LoadPicture(const CTOPService& service, tstring_view path) {
  return LoadAllowedPicture(path, service.AllowedPictureFolders());
}

// The picture-space path of an address, or the error text when it has none.
std::optional<tstring> AddressPath(const CTOPService& service, tstring_view address) {
  std::optional<tstring> path = PictureSpacePath(address, service.Settings().pictureDomain);
  if (!path) SetThreadLastErrorText(kBadPictureAddress);
  return path;
}

}  // namespace

ResultCode CallItemAdd(const CTOPService& service, tstring_view picture, const CTOPItem& item,
                       AbortHandle abort, CXmlNodeRef& tree) {
  // Cleared first so that every early failure leaves the caller with an empty tree.
  tree = CXmlNodeRef();
  // An empty picture is not an error here: the add goes out as a query with no pic_url.
  if (picture.empty() || IsPictureAddress(picture)) {
    return SendTopQuery(service, BuildItemAdd(service.Caller(), item, picture), abort, tree);
  }
  const std::optional<PictureFile> file = LoadPicture(service, picture);
  if (!file) return rc::kFail;
  const std::optional<MultipartForm> form = BuildItemAddMultipart(service.Caller(), item, *file);
  // nullopt here means the item lacks a required value; the file was already read by then.
  if (!form) return rc::kFail;
  return PostTopMultipart(service, *form, abort, tree);
}

ResultCode CallItemImgUpload(const CTOPService& service, tstring_view numIid,
                             tstring_view pictureId, int32_t position, int32_t isMajor,
                             tstring_view picture, AbortHandle abort, CXmlNodeRef& tree) {
  tree = CXmlNodeRef();
  // Unlike the add, an item picture call must name a picture.
  if (picture.empty()) return rc::kFail;
  if (!IsPictureAddress(picture)) {
    const std::optional<PictureFile> file = LoadPicture(service, picture);
    if (!file) return rc::kFail;
    return PostTopMultipart(
        service, BuildItemImgUpload(service.Caller(), numIid, pictureId, position, isMajor, *file),
        abort, tree);
  }
  // The address must lie on the configured picture domain; otherwise AddressPath has already set
  // the error text.
  const std::optional<tstring> path = AddressPath(service, picture);
  if (!path) return rc::kFail;
  return SendTopQuery(
      service, BuildItemJointImg(service.Caller(), numIid, pictureId, position, isMajor, *path),
      abort, tree);
}

ResultCode CallItemPropimgUpload(const CTOPService& service, tstring_view numIid,
                                 tstring_view pictureId, tstring_view properties,
                                 tstring_view picture, AbortHandle abort, CXmlNodeRef& tree) {
  tree = CXmlNodeRef();
  if (picture.empty()) return rc::kFail;
  if (!IsPictureAddress(picture)) {
    const std::optional<PictureFile> file = LoadPicture(service, picture);
    if (!file) return rc::kFail;
    return PostTopMultipart(
        service, BuildItemPropimgUpload(service.Caller(), numIid, pictureId, properties, *file),
        abort, tree);
  }
  const std::optional<tstring> path = AddressPath(service, picture);
  if (!path) return rc::kFail;
  return SendTopQuery(service,
                      BuildItemJointPropimg(service.Caller(), numIid, pictureId, properties, *path),
                      abort, tree);
}

ResultCode CallPictureUpload(const CTOPService& service, tstring_view title, tstring_view filePath,
                             AbortHandle abort, CXmlNodeRef& tree) {
  tree = CXmlNodeRef();
  const std::optional<PictureFile> file = LoadPicture(service, filePath);
  if (!file) return rc::kFail;
  const std::optional<MultipartForm> form = BuildPictureUpload(service.Caller(), title, *file);
  // nullopt when the file's base name cannot be written in the quoted filename header.
  if (!form) return rc::kFail;
  return PostTopMultipart(service, *form, abort, tree);
}

}  // namespace pelmora
