#pragma once
// Per-thread values of the plug-in: each calling thread sees its own T under one thread-local
// index. Several program threads call the service at once; this is how each of them keeps its own
// last result code and error text.
//
// CTlsData owns the index; CThreadData also owns every value it ever created. A value is never
// freed when its thread ends (nothing runs at thread exit here): it stays registered until the
// holder is destroyed, when the library unloads.
#include <atomic>
#include <cstddef>
#include <list>
#include <mutex>
#include <new>

#include "platform/tls_index.h"

template <typename T>
class CTlsData {
 public:
  CTlsData() = default;
  virtual ~CTlsData() { FreeIndex(); }
  CTlsData(const CTlsData&) = delete;
  CTlsData& operator=(const CTlsData&) = delete;

  // The calling thread's value, created on first use. When no index can be allocated every call
  // gets a fresh value, so nothing is remembered between calls. Null only when memory runs out.
  T* GetValue() {
    if (!EnsureIndex()) return CreateValue();
    if (void* existing = index_.Get()) return static_cast<T*>(existing);
    T* value = CreateValue();
    // A slot that cannot be set still leaves the value usable for this call.
    if (value) index_.Set(value);
    return value;
  }

 protected:
  virtual T* CreateValue() { return new (std::nothrow) T(); }

  void FreeIndex() {
    if (allocated_.exchange(false)) index_.Free();
  }

 private:
  // Two threads on their first call must end up with one index: the allocation runs under a lock,
  // and the flag publishes the finished index to threads that skip the lock.
  bool EnsureIndex() {
    if (allocated_.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> guard(indexLock_);
    if (allocated_.load(std::memory_order_relaxed)) return true;
    if (!index_.Allocate()) return false;
    allocated_.store(true, std::memory_order_release);
    return true;
  }

  std::atomic<bool> allocated_{false};
  std::mutex indexLock_;
  platform::TlsIndex index_;
};

template <typename T>
class CThreadData : public CTlsData<T> {
 public:
  CThreadData() = default;
  ~CThreadData() override {
    std::lock_guard<std::mutex> guard(lock_);
    for (T* value : values_) delete value;
    values_.clear();
  }

  // How many values the holder keeps, for every thread that ever asked.
  size_t ValueCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return values_.size();
  }

 protected:
  T* CreateValue() override {
    T* value = CTlsData<T>::CreateValue();
    if (!value) return nullptr;
    try {
      std::lock_guard<std::mutex> guard(lock_);
      values_.push_back(value);
    } catch (...) {
      delete value;  // an unregistered value would never be freed
      return nullptr;
    }
    return value;
  }

 private:
  std::list<T*> values_;
  mutable std::mutex lock_;
};
