#pragma once
// The collect history: the nicks of the sellers whose goods were collected, newest first, in
// "Config/tb_collect.ini" under the store root (section "TbCollect", keys "TbUser_1" to
// "TbUser_100"). The collect dialog and the collect-a-shop dialog share it.
#include <cstddef>
#include <optional>
#include <vector>

#include "shared/tstring.h"

inline constexpr size_t kCollectHistoryMax = 100;

// The history file of the store; nothing before the folders are set up.
std::optional<tstring> CollectHistoryFile();

// The nicks of "TbUser_1", "TbUser_2", ... up to the first key that is missing or empty, at most
// kCollectHistoryMax of them.
std::vector<tstring> LoadCollectNickHistory(tstring_view file);
// The first kCollectHistoryMax nicks without their surrounding blanks, empty ones skipped, as
// "TbUser_1", "TbUser_2", ... without gaps, in one replacement of the file; keys past the last one
// written stay as they are. False when the file could not be written.
bool SaveCollectNickHistory(tstring_view file, const std::vector<tstring>& nicks);

// The nick goes to the top of the list unless an entry beginning with it (ASCII letters compared
// without regard to case) is there already. True when it was added.
bool PutNickFirst(std::vector<tstring>& nicks, tstring_view nick);
