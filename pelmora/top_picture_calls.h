#pragma once
// The call wrappers that may carry a picture: the item add, the item picture and property
// picture uploads and the upload into the picture space.
//
// A picture given as an address ("http://" or "https://", any case) is sent as an address: the
// item add as pic_url, the item and property pictures by attaching their picture-space path,
// which only addresses on the marketplace's picture servers have. Any other picture text is a
// local file, uploaded in a multipart form only when it lies inside one of the service's allowed
// picture folders and can be read; otherwise the result is 0x80000000 and nothing is sent.
#include <cstdint>

#include "pelmora/top_service.h"
#include "pelmora/xml_tree.h"
#include "shared/abort_handle.h"
#include "shared/result_codes.h"
#include "shared/service_records.h"
#include "shared/tstring.h"

namespace pelmora {

// "taobao.item.add": the form post with the address (or nothing) as pic_url, or the multipart
// form with the local file. An item that lacks a required value gives 0x80000000.
ResultCode CallItemAdd(const CTOPService& service, tstring_view picture, const CTOPItem& item,
                       AbortHandle abort, CXmlNodeRef& tree);

// "taobao.item.img.upload" for a local file, "taobao.item.joint.img" for an address. An empty
// picture gives 0x80000000; so does an address off the picture servers, which also leaves
// "分析图片空间url出错" as the thread's last error text.
ResultCode CallItemImgUpload(const CTOPService& service, tstring_view numIid,
                             tstring_view pictureId, int32_t position, int32_t isMajor,
                             tstring_view picture, AbortHandle abort, CXmlNodeRef& tree);

// "taobao.item.propimg.upload" for a local file, "taobao.item.joint.propimg" for an address,
// with the same rules as CallItemImgUpload.
ResultCode CallItemPropimgUpload(const CTOPService& service, tstring_view numIid,
                                 tstring_view pictureId, tstring_view properties,
                                 tstring_view picture, AbortHandle abort, CXmlNodeRef& tree);

// "taobao.picture.upload" of a local file, always as a multipart form.
ResultCode CallPictureUpload(const CTOPService& service, tstring_view title, tstring_view filePath,
                             AbortHandle abort, CXmlNodeRef& tree);

}  // namespace pelmora
