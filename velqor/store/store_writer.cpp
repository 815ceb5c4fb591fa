/*
 * Writes store files on a background thread. Submit queues each file as a job in one of two lanes,
 * indexed by path, so a newer write absorbs the older queued job together with its hand-overs. Run
 * takes passes of up to 1024 files, first lane first, marks them in flight, writes them atomically
 * and reports each file's result to its Units. WriteNow and Forget share the same lock and
 * in-flight set and wait on the one condition variable, which every change notifies. A Unit's
 * callback fires after its last file ends, outside the lock, and is counted in telling_ so that
 * Drain and Idle see it.
 */
#include "velqor/store/store_writer.h"

#include <algorithm>
#include <system_error>

#include "platform/atomic_file.h"

// One hand-over: filesLeft counts its files not yet ended, result keeps the worst outcome so far,
// and done fires when filesLeft reaches zero; it is shared by every job that carries one of its
// files.
struct CStoreWriter::Unit {
  size_t filesLeft = 0;
  int result = 0;
  Done done;
};

namespace {

// Files per pass, and the threads that flush a pass's files together. A flush waits mostly for
// the disk's journal, not for its bandwidth: many flushes in flight at once commit together, so
// the threads are as many as keep the disk's queue full; a pass is long enough that waiting for
// its slowest flush and for its folders' flush costs little against writing it.
constexpr size_t kPassFiles = 1024;
constexpr unsigned kFlushThreads = 16;

// A real failure outweighs a dropped write: the caller must learn that the disk refused.
int Worse(int kept, int result) {
  // A kept errno wins; otherwise any nonzero result replaces it. Kept kDropped then 5 gives 5,
  // kept 5 then kDropped stays 5, and kept 0 then kDropped gives kDropped.
  if (kept > 0) return kept;
  return result != 0 ? result : kept;
}

size_t SizeOf(const std::optional<std::string>& bytes) { return bytes ? bytes->size() : 0; }

}  // namespace

CStoreWriter::CStoreWriter() {
  // If the thread cannot start, thread_ stays unjoinable and Submit writes through WriteNow
  // instead.
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // Without a thread of its own the writer still writes: on the thread that hands over.
  }
}

CStoreWriter::~CStoreWriter() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    stop_ = true;
    // Clearing hold_ releases a pass waiting in Run so the join cannot hang; Run returns only once
    // nothing is queued, so queued files are written first.
    hold_ = false;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::optional<CStoreWriter::Job> CStoreWriter::TakeQueued(const std::string& path) {
  const auto found = queued_.find(path);
  if (found == queued_.end()) return std::nullopt;
  // The map holds an iterator into a lane's std::list, which stays valid across other inserts and
  // erases.
  const JobList::iterator at = found->second;
  queued_.erase(found);
  Job job = std::move(*at);
  lanes_[static_cast<int>(job.lane)].erase(at);
  queuedBytes_ -= SizeOf(job.bytes);
  return job;
}

void CStoreWriter::EndFile(std::vector<std::shared_ptr<Unit>>& units, int result, Finished& finished) {
  for (const std::shared_ptr<Unit>& unit : units) {
    unit->result = Worse(unit->result, result);
    if (--unit->filesLeft != 0) continue;
    // Counted while its callback is still to come: Drain returns only after it.
    if (finished.empty()) ++telling_;
    finished.emplace_back(std::move(unit->done), unit->result);
  }
  // Drops this job's references to its Units.
  units.clear();
}

void CStoreWriter::Tell(Finished& finished) {
  // No batch means telling_ was never raised, so there is nothing to lower.
  if (finished.empty()) return;
  for (auto& [done, result] : finished)
    if (done) done(result);
  finished.clear();
  {
    std::lock_guard<std::mutex> lock(lock_);
    // One decrement per non-empty batch, matching EndFile's single increment when the batch's
    // first entry was added.
    --telling_;
  }
  changed_.notify_all();
}

bool CStoreWriter::AnyInFlight(const std::vector<std::string>& paths) const {
  return std::any_of(paths.begin(), paths.end(), [this](const std::string& path) { return inFlight_.contains(path); });
}

void CStoreWriter::Submit(std::vector<FileChange> files, Done done, Lane lane) {
  // With nothing to write, or without a worker thread, the hand-over completes on the caller's
  // thread before Submit returns.
  if (files.empty() || !thread_.joinable()) {
    const int result = files.empty() ? 0 : WriteNow(std::move(files));
    if (done) done(result);
    return;
  }
  auto unit = std::make_shared<Unit>();
  unit->filesLeft = files.size();
  unit->done = std::move(done);
  {
    std::lock_guard<std::mutex> lock(lock_);
    for (FileChange& file : files) {
      Job job{std::move(file.path), std::move(file.bytes), {unit}, lane};
      // At most one queued job per path: the newer bytes win, the older job's hand-overs move onto
      // the new job, and the job takes the earlier lane (kFirst over kNormal).
      if (std::optional<Job> older = TakeQueued(job.path)) {
        job.units.insert(job.units.end(), older->units.begin(), older->units.end());
        job.lane = std::min(job.lane, older->lane);
      }
      queuedBytes_ += SizeOf(job.bytes);
      JobList& list = lanes_[static_cast<int>(job.lane)];
      const std::string path = job.path;
      // The replacing job goes to the end of its lane, so the file loses its older queue position.
      queued_.emplace(path, list.insert(list.end(), std::move(job)));
    }
  }
  changed_.notify_all();
}

int CStoreWriter::WriteNow(std::vector<FileChange> files) {
  std::vector<std::string> paths;
  for (const FileChange& file : files) paths.push_back(file.path);
  std::vector<std::vector<std::shared_ptr<Unit>>> replaced(files.size());
  {
    std::unique_lock<std::mutex> lock(lock_);
    if (AnyInFlight(paths)) {
      ++waiting_;
      // Waits out writes of these paths by Run or another WriteNow, which keeps the per-file
      // order.
      changed_.wait(lock, [&] { return !AnyInFlight(paths); });
      --waiting_;
    }
    for (size_t i = 0; i < files.size(); ++i) {
      if (std::optional<Job> older = TakeQueued(paths[i])) replaced[i] = std::move(older->units);
      // Marking the paths in flight keeps Run from taking them while this thread writes.
      inFlight_.insert(paths[i]);
    }
  }
  std::vector<platform::AtomicFileChange> changes;
  for (const FileChange& file : files) {
    platform::AtomicFileChange& change = changes.emplace_back();
    change.path = file.path;
    if (file.bytes) change.bytes = *file.bytes;
  }
  platform::WriteFilesAtomic(changes, 1);

  int result = 0;
  Finished finished;
  {
    std::lock_guard<std::mutex> lock(lock_);
    lastEnded_ = std::chrono::steady_clock::now();
    for (size_t i = 0; i < changes.size(); ++i) {
      inFlight_.erase(paths[i]);
      // Hand-overs of the replaced queued jobs learn this write's result; the value returned is
      // the worst over all files.
      EndFile(replaced[i], changes[i].error, finished);
      result = Worse(result, changes[i].error);
    }
  }
  changed_.notify_all();
  Tell(finished);
  return result;
}

void CStoreWriter::Forget(const std::vector<std::string>& paths) {
  Finished finished;
  {
    std::unique_lock<std::mutex> lock(lock_);
    for (const std::string& path : paths)
      if (std::optional<Job> dropped = TakeQueued(path)) EndFile(dropped->units, kDropped, finished);
    if (AnyInFlight(paths)) {
      ++waiting_;
      changed_.wait(lock, [&] { return !AnyInFlight(paths); });
      --waiting_;
    }
  }
  changed_.notify_all();
  Tell(finished);
}

void CStoreWriter::Drain() { Drain({}); }

void CStoreWriter::Drain(const std::function<void()>& ended) {
  std::unique_lock<std::mutex> lock(lock_);
  // Rechecks after every wake, spurious ones included; ended runs after each wake with the lock
  // let go.
  while (!(queued_.empty() && inFlight_.empty() && telling_ == 0)) {
    changed_.wait(lock);
    if (!ended) continue;
    lock.unlock();
    ended();
    lock.lock();
  }
}

size_t CStoreWriter::QueuedBytes() const {
  std::lock_guard<std::mutex> lock(lock_);
  return queuedBytes_;
}

void CStoreWriter::WaitForRoom(size_t limit) {
  std::unique_lock<std::mutex> lock(lock_);
  // An empty queue also ends the wait, so a single job larger than limit cannot block forever.
  changed_.wait(lock, [&] { return queuedBytes_ < limit || queued_.empty(); });
}

void CStoreWriter::HoldPasses(bool hold) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    hold_ = hold;
  }
  changed_.notify_all();
}

std::chrono::steady_clock::time_point CStoreWriter::LastEnded() const {
  std::lock_guard<std::mutex> lock(lock_);
  return lastEnded_;
}

bool CStoreWriter::Idle() const {
  std::lock_guard<std::mutex> lock(lock_);
  return queued_.empty() && inFlight_.empty() && telling_ == 0;
}

int CStoreWriter::Waiting() const {
  std::lock_guard<std::mutex> lock(lock_);
  return waiting_;
}

void CStoreWriter::Run() {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    // The next pass: the first lane's files, then the others', none that a synchronous writer
    // has in flight.
    std::vector<Job> pass;
    for (JobList& list : lanes_) {
      // Files a WriteNow holds in flight stay queued in place and are skipped; the scan stops at
      // kPassFiles.
      for (auto it = list.begin(); it != list.end() && pass.size() < kPassFiles;) {
        if (inFlight_.contains(it->path)) {
          ++it;
          continue;
        }
        queued_.erase(it->path);
        queuedBytes_ -= SizeOf(it->bytes);
        inFlight_.insert(it->path);
        pass.push_back(std::move(*it));
        it = list.erase(it);
      }
    }
    if (pass.empty()) {
      // Stops only with nothing queued; skipped jobs are tried again after the next notification.
      if (stop_ && queued_.empty()) return;
      changed_.wait(lock);
      continue;
    }
    // Room in the queue: a thread waiting to hand over more goes on.
    changed_.notify_all();
    // HoldPasses parks the thread here with the pass already counted as in flight.
    changed_.wait(lock, [this] { return !hold_; });
    lock.unlock();

    std::vector<platform::AtomicFileChange> changes(pass.size());
    for (size_t i = 0; i < pass.size(); ++i) {
      changes[i].path = pass[i].path;
      if (pass[i].bytes) changes[i].bytes = *pass[i].bytes;
    }
    platform::WriteFilesAtomic(changes, kFlushThreads);

    Finished finished;
    lock.lock();
    lastEnded_ = std::chrono::steady_clock::now();
    for (size_t i = 0; i < pass.size(); ++i) {
      inFlight_.erase(pass[i].path);
      // Each file's result goes to every hand-over carried by its job, replaced ones included.
      EndFile(pass[i].units, changes[i].error, finished);
    }
    lock.unlock();
    changed_.notify_all();
    // Callbacks run without the lock before the next pass is taken.
    Tell(finished);
    lock.lock();
  }
}
