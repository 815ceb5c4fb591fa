#pragma once
// The store's writer: goods files and descriptions reach the disk on a thread of their own, so
// that the thread that changed a record does not wait for the disk. What it is handed are the
// files' bytes, taken by the thread that owns the record at that moment: a record changed
// meanwhile is never written torn, it is handed over again.
//
// Per file, writes land in the order they were handed over. A newer write of a file replaces an
// older one still queued (whoever waits for the older one learns how the newer one went); a file
// is never written by two threads at once, and a write of it waits for the one in flight. The
// thread writes in passes of many files: their temporary files are flushed by a few threads
// together and each folder is flushed once per pass. A synchronous write (WriteNow) is done on the
// calling thread under the same order, so it never waits behind a queue of other files. Paths are
// UTF-8 file names.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CStoreWriter {
 public:
  // How a handed-over write ended when it was neither written nor failed: its file was deleted or
  // moved first (Forget).
  static constexpr int kDropped = -1;

  // A file's new bytes, or its deletion when there are none.
  struct FileChange {
    std::string path;
    std::optional<std::string> bytes;
  };
  // Called once per hand-over, when all its files are written or failed, with 0, the errno of
  // the first failure, or kDropped. It runs on whichever thread ended the last of them, after the
  // writer let go of its lock; it must not wait for the writer.
  using Done = std::function<void(int result)>;
  // Queued writes of a synchronous caller go before the others.
  enum class Lane { kFirst, kNormal };

  CStoreWriter();
  // Writes what is queued, then ends its thread.
  ~CStoreWriter();
  CStoreWriter(const CStoreWriter&) = delete;
  CStoreWriter& operator=(const CStoreWriter&) = delete;

  // Queues the files. A file of the hand-over that is already queued is replaced (the hand-over
  // that queued it is told how this one went), and goes in the earlier lane of the two.
  void Submit(std::vector<FileChange> files, Done done, Lane lane = Lane::kNormal);
  // Writes the files on the calling thread once no write of them is in flight, replacing queued
  // ones. 0, or the errno of the first failure.
  int WriteNow(std::vector<FileChange> files);
  // Before files are deleted or moved: queued writes of them are dropped (told kDropped) and
  // writes of them in flight are waited for, so no write lands after.
  void Forget(const std::vector<std::string>& paths);
  // Waits until nothing is queued or being written.
  void Drain();
  // The same, calling `ended` (without the writer's lock) whenever writes ended meanwhile: a
  // caller that waits for many shows how far they got.
  void Drain(const std::function<void()>& ended);
  // The bytes queued and not yet being written.
  size_t QueuedBytes() const;
  // Waits until fewer than `limit` bytes are queued: a thread that hands over many records keeps
  // the queue's memory bounded. Never on a thread the window waits for.
  void WaitForRoom(size_t limit);

  // When the last write ended, for benchmarks; the epoch before the first.
  std::chrono::steady_clock::time_point LastEnded() const;
  // Nothing queued or being written.
  bool Idle() const;

  // For tests that need a write held in flight: while held, the thread takes its next pass (its
  // files count as in flight) and waits before writing it.
  void HoldPasses(bool hold);
  // For such tests: how many callers of WriteNow or Forget wait for a write in flight.
  int Waiting() const;

 private:
  struct Unit;
  struct Job {
    std::string path;
    std::optional<std::string> bytes;
    std::vector<std::shared_ptr<Unit>> units;
    Lane lane = Lane::kNormal;
  };
  using JobList = std::list<Job>;
  // A finished hand-over: its callback and result, called once the lock is let go.
  using Finished = std::vector<std::pair<Done, int>>;

  void Run();
  // Removes the queued job of the path, if any, keeping its hand-overs; the lock is held.
  std::optional<Job> TakeQueued(const std::string& path);
  // Counts one file of each hand-over as ended with `result`; the lock is held.
  void EndFile(std::vector<std::shared_ptr<Unit>>& units, int result, Finished& finished);
  // Calls the finished hand-overs' callbacks without the lock; Drain waits for them too.
  void Tell(Finished& finished);
  bool AnyInFlight(const std::vector<std::string>& paths) const;

  mutable std::mutex lock_;
  std::condition_variable changed_;
  JobList lanes_[2];
  std::unordered_map<std::string, JobList::iterator> queued_;
  std::unordered_set<std::string> inFlight_;
  size_t queuedBytes_ = 0;
  int waiting_ = 0;
  int telling_ = 0;  // threads calling callbacks of hand-overs that ended
  std::chrono::steady_clock::time_point lastEnded_;
  bool hold_ = false;
  bool stop_ = false;
  std::thread thread_;
};
