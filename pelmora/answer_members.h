#pragma once
// Readers of the member answers: the logged-in member and other members by name.
#include "pelmora/answer_reading.h"
#include "shared/service_records.h"

namespace pelmora {

// "user_get_response": the children of "user"; no record, and still 0, when there is no "user".
ResultCode ReadUserSelfAnswer(const AnswerNode* root, std::unique_ptr<TOPUserSelf>& user);

// "users_get_response": always a list, of the "user" children of "users".
ResultCode ReadUsersAnswer(const AnswerNode* root, AnswerList<TOPUserInfo>& users);

}  // namespace pelmora
