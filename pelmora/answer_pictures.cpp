/*
 * Reads the picture-space answers into a counted list of TaobaoPicture and a list of
 * TaobaoPictureCategory, each entry filled from one child element by its rule table.
 */
#include "pelmora/answer_pictures.h"

namespace pelmora {
namespace {

// A picture is in use exactly when the answer calls it "undeleted"; "deleted", any other text
// and a missing element all mean it is not.
void ReadDeleted(TaobaoPicture& picture, const AnswerNode& deleted) {
  // The comparison is exact and case-sensitive, so "Undeleted" or " undeleted" gives 0.
  picture.in_use = AnswerText(&deleted) == u"undeleted" ? 1 : 0;
}

// Most entries copy a child straight into a field. "deleted" needs ReadDeleted because AnswerFlag
// would accept only "true".
const FieldRule<TaobaoPicture> kPictureRules[] = {
    {u"picture_id", &TaobaoPicture::picture_id},
    {u"picture_category_id", &TaobaoPicture::picture_category_id},
    {u"picture_path", &TaobaoPicture::picture_path},
    {u"title", &TaobaoPicture::title},
    {u"pixel", &TaobaoPicture::pixel},
    {u"status", &TaobaoPicture::status},
    {u"created", &TaobaoPicture::created},
    {u"modified", &TaobaoPicture::modified},
    {u"sizes", &TaobaoPicture::sizes},
    {u"deleted", &ReadDeleted},
};

const FieldRule<TaobaoPictureCategory> kCategoryRules[] = {
    {u"picture_category_id", &TaobaoPictureCategory::picture_category_id},
    {u"picture_category_name", &TaobaoPictureCategory::picture_category_name},
    {u"type", &TaobaoPictureCategory::type},
    {u"created", &TaobaoPictureCategory::created},
    {u"modified", &TaobaoPictureCategory::modified},
    {u"position", &TaobaoPictureCategory::position},
    {u"total", &TaobaoPictureCategory::total},
};

}  // namespace

ResultCode ReadPicturesAnswer(const AnswerNode* root, CountedList<TaobaoPicture>& out) {
  // The total comes from the first "total_results" anywhere in the answer and must fit in int32_t.
  // For example, "3000000000" makes the whole answer rc::kBadAnswer and leaves `out` untouched.
  return ReadCountedNamedChildrenAnswer(root, u"picture_get_response", u"pictures", u"picture",
                                        RecordReader(kPictureRules), out);
}

ResultCode ReadPictureCategoriesAnswer(const AnswerNode* root, AnswerList<TaobaoPictureCategory>& categories) {
  return ReadNamedChildrenAnswer(root, u"picture_category_get_response", u"picture_categories", u"picture_category",
                                 RecordReader(kCategoryRules), categories);
}

}  // namespace pelmora
