#pragma once
// Readers of the picture-space answers: pictures and picture categories.
#include "pelmora/answer_reading.h"
#include "shared/service_records.h"

namespace pelmora {

// "picture_get_response": the count and always a list, of the "picture" children of "pictures".
ResultCode ReadPicturesAnswer(const AnswerNode* root, CountedList<TaobaoPicture>& out);

// "picture_category_get_response": always a list, of the "picture_category" children of
// "picture_categories".
ResultCode ReadPictureCategoriesAnswer(const AnswerNode* root, AnswerList<TaobaoPictureCategory>& categories);

}  // namespace pelmora
