/*
 * Test doubles for the prompt, store view, manager shell and task view that record what the core
 * calls on them. Each recorder appends under its own mutex, so calls from several threads land in
 * one order. Each getter returns a copy of that record taken under the same lock.
 */
#include "tests/link/link_recorders.h"

#include <algorithm>
#include <utility>

#include "velqor/store/goods_record.h"

namespace linktest {

int RecordingPrompt::MessageBox(tstring_view text, tstring_view caption, unsigned type) {
  std::lock_guard<std::mutex> lock(lock_);
  // The box is recorded before answering. `answer` is atomic, so a test may change it while other
  // threads are raising boxes.
  boxes_.push_back(Box{tstring(text), tstring(caption), type});
  return answer.load();
}

std::vector<Box> RecordingPrompt::Boxes() const {
  std::lock_guard<std::mutex> lock(lock_);
  return boxes_;
}

void RecordingView::UpdateGoodsRow(tag_TbGoods* record) {
  std::lock_guard<std::mutex> lock(lock_);
  // A redrawn row is kept as its num_iid text with status false, which Calls() prefixes with "row
  // ".
  calls_.push_back(Call{false, record->num_iid});
}

void RecordingView::ShowListType() {
  std::lock_guard<std::mutex> lock(lock_);
  ++listRefills_;
}

void RecordingView::ShowStatusText(tstring_view text) {
  std::lock_guard<std::mutex> lock(lock_);
  calls_.push_back(Call{true, tstring(text)});
}

void RecordingView::ClearStatusText(tstring_view shown) {
  std::lock_guard<std::mutex> lock(lock_);
  // Searches backwards for the latest status entry, skipping row entries.
  const auto last = std::find_if(calls_.rbegin(), calls_.rend(), [](const Call& call) { return call.status; });
  // Only clears when that entry matches. For example, after "A" then "B", ClearStatusText("A")
  // records nothing, because the last text shown is "B".
  if (last != calls_.rend() && last->text == shown) calls_.push_back(Call{true, tstring()});
}

std::vector<tstring> RecordingView::Calls() const {
  std::lock_guard<std::mutex> lock(lock_);
  std::vector<tstring> calls;
  for (const Call& call : calls_) calls.push_back((call.status ? u"status " : u"row ") + call.text);
  return calls;
}

std::vector<tstring> RecordingView::StatusTexts() const {
  std::lock_guard<std::mutex> lock(lock_);
  std::vector<tstring> texts;
  for (const Call& call : calls_)
    if (call.status) texts.push_back(call.text);
  return texts;
}

int RecordingView::ListRefills() const {
  std::lock_guard<std::mutex> lock(lock_);
  return listRefills_;
}

void RecordingView::Clear() {
  std::lock_guard<std::mutex> lock(lock_);
  calls_.clear();
  // Resets only this view's record, not the other recorders.
  listRefills_ = 0;
}

void RecordingShell::PostCommand(int commandId) {
  std::lock_guard<std::mutex> lock(lock_);
  commands_.push_back(commandId);
}

void RecordingShell::PostQuit() {
  std::lock_guard<std::mutex> lock(lock_);
  ++quits_;
}

int RecordingShell::RunLoginDialog() {
  std::function<int()> dialog;
  {
    std::lock_guard<std::mutex> lock(lock_);
    ++loginDialogs_;
    // The dialog is copied under the lock so it can be called after the lock is released. An unset
    // dialog gives kIdCancel.
    dialog = dialog_;
  }
  // Run unlocked: the dialog logs in through the manager, which posts commands back here.
  return dialog ? dialog() : kIdCancel;
}

void RecordingShell::ShowMarketTime(int64_t offset) {
  std::lock_guard<std::mutex> lock(lock_);
  marketTimes_.push_back(offset);
}

// Accepted but not recorded.
void RecordingShell::ShowGoodsList(int, const std::vector<int64_t>&, const std::vector<int64_t>&) {}

void RecordingShell::OnLoginDialog(std::function<int()> dialog) {
  std::lock_guard<std::mutex> lock(lock_);
  dialog_ = std::move(dialog);
}

std::vector<int> RecordingShell::Commands() const {
  std::lock_guard<std::mutex> lock(lock_);
  return commands_;
}

int RecordingShell::Quits() const {
  std::lock_guard<std::mutex> lock(lock_);
  return quits_;
}

int RecordingShell::LoginDialogs() const {
  std::lock_guard<std::mutex> lock(lock_);
  return loginDialogs_;
}

std::vector<int64_t> RecordingShell::MarketTimes() const {
  std::lock_guard<std::mutex> lock(lock_);
  return marketTimes_;
}

void RecordingTaskView::FillAutoTaskReport(const tag_TbAutoSet* set) {
  std::lock_guard<std::mutex> lock(lock_);
  // A null set is recorded as nullopt; otherwise the number of items in the set is recorded.
  fills_.push_back(set ? std::optional<size_t>(set->items.size()) : std::nullopt);
}

std::vector<std::optional<size_t>> RecordingTaskView::Fills() const {
  std::lock_guard<std::mutex> lock(lock_);
  return fills_;
}

}  // namespace linktest
