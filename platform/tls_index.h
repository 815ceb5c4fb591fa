#pragma once
// A process-wide thread-local index in place of the Windows TLS functions: each thread sees
// its own pointer under one index. Nothing is freed when a thread ends; owners that need
// per-thread clean-up keep their values themselves.
#include <pthread.h>

namespace platform {

class TlsIndex {
 public:
  TlsIndex() = default;
  ~TlsIndex() { Free(); }
  TlsIndex(const TlsIndex&) = delete;
  TlsIndex& operator=(const TlsIndex&) = delete;

  bool Allocate() {
    if (allocated_) return true;
    allocated_ = pthread_key_create(&key_, nullptr) == 0;
    return allocated_;
  }
  void Free() {
    if (allocated_) pthread_key_delete(key_);
    allocated_ = false;
  }
  bool allocated() const { return allocated_; }
  void* Get() const { return allocated_ ? pthread_getspecific(key_) : nullptr; }
  bool Set(void* value) { return allocated_ && pthread_setspecific(key_, value) == 0; }

 private:
  pthread_key_t key_{};
  bool allocated_ = false;
};

}  // namespace platform
