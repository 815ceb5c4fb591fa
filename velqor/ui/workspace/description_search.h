#pragma once
// The descriptions a title search looks through as well. Under the account's goods lock only
// what is needed is taken from the live records: a description already in memory is copied, one
// still on disk is named by its file. The files are read and searched afterwards by a job under
// the wait dialog, outside the lock, so neither the window nor the manager thread waits for them.
// Records are not changed: a description read here is not kept in its record.
#include <QString>
#include <optional>
#include <unordered_set>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/wait.h"

struct tag_TbUser;

class CDescriptionSearch final : public CWaitObject {
 public:
  // The rows' keys that are records of the account's list, with their descriptions or files.
  // User-interface thread (the records are read there).
  CDescriptionSearch(tag_TbUser& account, const std::vector<const void*>& keys, QString text);

  void Run(IWait& wait, platform::Event& stop) override;

  // The keys whose description holds the text (case-sensitive), once the job finished.
  const std::unordered_set<const void*>& Matches() const { return matches_; }

 private:
  struct Candidate {
    const void* key;
    std::optional<tstring> text;  // the description in memory; else read from `file`
    tstring file;                 // empty: the record has no description file
  };

  tstring text_;  // searched for as typed, case and all
  std::vector<Candidate> candidates_;
  std::unordered_set<const void*> matches_;
};
