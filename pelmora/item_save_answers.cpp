/*
 * Turns the parsed answers of the item-saving operations into the values a save needs. Each reader
 * hands ReadAnswer (or ReadNamedChildrenAnswer) the root name it expects and a callback that fills
 * the out-parameter. The callback always reports success, so a missing element shows only as a
 * null text, which the caller has to check. The two picture readers share ReadPictureAnswer, which
 * accepts either of two root names.
 */
#include "pelmora/item_save_answers.h"

namespace pelmora {
namespace {

// Never null, even when no element of that name lies below; null in the readers' out-parameters
// stands only for a missing parent element.
std::unique_ptr<tstring> TextBelow(const AnswerNode& element, tstring_view name) {
  return std::make_unique<tstring>(AnswerText(FirstBelow(element, name)));
}

// The uploads are answered under the upload's name or the attach's name, depending on whether
// a file or a picture-space address was sent.
ResultCode ReadPictureAnswer(const AnswerNode* root, tstring_view uploadRoot, tstring_view jointRoot,
                             tstring_view element, ReturnedPicture& picture) {
  // The root's own name is passed on to ReadAnswer, so without this check any root would be
  // accepted; a null root is refused here too.
  if (!root || (root->name != uploadRoot && root->name != jointRoot)) return rc::kBadAnswer;
  return ReadAnswer(root, root->name, [&](const AnswerNode& answer) {
    // Built in a local and moved out at the end, so an earlier value in picture is replaced, by
    // two null texts if the element is missing, rather than kept.
    ReturnedPicture read;
    if (const AnswerNode* found = FirstInAnswer(answer, element)) {
      read.id = TextBelow(*found, u"id");
      read.url = TextBelow(*found, u"url");
    }
    picture = std::move(read);
    return rc::kOk;
  });
}

// Each field afresh from the first element of its name below the entry, as in an item's list.
CTOPItem::item_sku ReadSku(const AnswerNode& sku) {
  return CTOPItem::item_sku{AnswerText(FirstBelow(sku, u"sku_id")), AnswerText(FirstBelow(sku, u"properties")),
                            AnswerText(FirstBelow(sku, u"quantity")), AnswerText(FirstBelow(sku, u"price")),
                            AnswerText(FirstBelow(sku, u"outer_id"))};
}

}  // namespace

ResultCode ReadItemAddAnswer(const AnswerNode* root, std::unique_ptr<tstring>& numIid) {
  return ReadAnswer(root, u"item_add_response", [&](const AnswerNode& answer) {
    const AnswerNode* item = FirstInAnswer(answer, u"item");
    numIid = item ? TextBelow(*item, u"num_iid") : nullptr;
    return rc::kOk;
  });
}

ResultCode ReadItemImageAnswer(const AnswerNode* root, ReturnedPicture& picture) {
  return ReadPictureAnswer(root, u"item_img_upload_response", u"item_joint_img_response", u"item_img", picture);
}

ResultCode ReadPropImageAnswer(const AnswerNode* root, ReturnedPicture& picture) {
  return ReadPictureAnswer(root, u"item_propimg_upload_response", u"item_joint_propimg_response", u"prop_img", picture);
}

ResultCode ReadPictureUploadAnswer(const AnswerNode* root, std::unique_ptr<tstring>& path) {
  return ReadAnswer(root, u"picture_upload_response", [&](const AnswerNode& answer) {
    const AnswerNode* picture = FirstInAnswer(answer, u"picture");
    path = picture ? TextBelow(*picture, u"picture_path") : nullptr;
    return rc::kOk;
  });
}

ResultCode ReadItemSkusAnswer(const AnswerNode* root, AnswerList<CTOPItem::item_sku>& skus) {
  return ReadNamedChildrenAnswer(root, u"item_skus_get_response", u"skus", u"sku", ReadSku, skus);
}

}  // namespace pelmora
