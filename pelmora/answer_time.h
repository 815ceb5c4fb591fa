#pragma once
// Reader of the marketplace clock's answer.
#include <cstdint>

#include "pelmora/answer_reading.h"

namespace pelmora {

struct ServerTime {
  // The marketplace's time in seconds since 1970.
  int32_t seconds = 0;
  // The marketplace's time minus this machine's, in seconds.
  int32_t offset = 0;
};

// "time_get_response": the first "time" read as local time "year-month-day hour:minute:second";
// a text of 15 characters or fewer (a date alone, or nothing) stands for the current time.
ResultCode ReadServerTimeAnswer(const AnswerNode* root, ServerTime& out);

}  // namespace pelmora
