#pragma once
// Readers of the answers to the saving operations: the new item's id, the id and address of an
// item picture or property picture, the path of a picture put into the picture space, and the
// SKU list. An accepted answer without the element that holds a text leaves that text null.
#include <memory>

#include "pelmora/answer_reading.h"
#include "shared/service_records.h"

namespace pelmora {

// What a picture upload hands back; each null when the answer lacks its picture element.
struct ReturnedPicture {
  std::unique_ptr<tstring> id;
  std::unique_ptr<tstring> url;
};

// "item_add_response": the "num_iid" below the first "item".
ResultCode ReadItemAddAnswer(const AnswerNode* root, std::unique_ptr<tstring>& numIid);

// "item_img_upload_response" or "item_joint_img_response": "id" and "url" below "item_img".
ResultCode ReadItemImageAnswer(const AnswerNode* root, ReturnedPicture& picture);

// "item_propimg_upload_response" or "item_joint_propimg_response": "id" and "url" below
// "prop_img".
ResultCode ReadPropImageAnswer(const AnswerNode* root, ReturnedPicture& picture);

// "picture_upload_response": the "picture_path" below "picture".
ResultCode ReadPictureUploadAnswer(const AnswerNode* root, std::unique_ptr<tstring>& path);

// "item_skus_get_response": always a list, of the "sku" children of "skus".
ResultCode ReadItemSkusAnswer(const AnswerNode* root, AnswerList<CTOPItem::item_sku>& skus);

}  // namespace pelmora
