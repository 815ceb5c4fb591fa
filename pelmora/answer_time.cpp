#include "pelmora/answer_time.h"

#include <ctime>

#include "pelmora/text_util.h"

namespace pelmora {

ResultCode ReadServerTimeAnswer(const AnswerNode* root, ServerTime& out) {
  return ReadAnswer(root, u"time_get_response", [&](const AnswerNode& answer) {
    const tstring text = AnswerText(FirstInAnswer(answer, u"time"));
    ServerTime read;
    read.seconds = ParseTimeToSeconds(text.c_str());
    const auto now = static_cast<int32_t>(std::time(nullptr));
    // Both moments are 32-bit seconds; their difference is taken as a 32-bit value too.
    read.offset = static_cast<int32_t>(static_cast<int64_t>(read.seconds) - now);
    out = read;
    return rc::kOk;
  });
}

}  // namespace pelmora
