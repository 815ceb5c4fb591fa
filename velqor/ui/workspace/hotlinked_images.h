#pragma once
// Moving the pictures that goods descriptions link from other places into the logged-in shop's
// picture space, as the goods list's "描述图链处理" and the batch dialog's description page do it,
// and the log-in check that such work on the marketplace begins with.
#include <vector>

#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/goods_record.h"

class CTbManager;

// Logged in as the current account. While logged out it offers the log-in ("提示", Yes/No): a
// failed log-in ends the check, and so does No when `declinedEnds`; then an account other than
// the current one logged in (or none) is told and ends it.
bool LoggedInAsCurrentAccount(CTbManager& manager, IPrompt& prompt, bool declinedEnds);

// After LoggedInAsCurrentAccount (No going on to the account check) and the question with the
// number of records, the transfer runs over the records under a wait dialog; the description
// picture index is saved when a description changed. Nothing for no records.
void MoveHotlinkedImagesOf(CTbManager& manager, IPrompt& prompt, IJobRunner& jobs,
                           const std::vector<tag_TbGoods*>& records);
