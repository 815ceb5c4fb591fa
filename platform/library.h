#pragma once
// Loading a shared library by absolute path and looking up its exports by name.
#include <string>

namespace platform {

class Library {
 public:
  Library() = default;
  ~Library() { Close(); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Only an absolute path is accepted, so the search path never picks another file.
  bool Open(const std::string& absolutePath);
  void Close();
  bool isOpen() const { return handle_ != nullptr; }
  void* Symbol(const char* name) const;
  const std::string& lastError() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// The folder (without trailing slash) of the loaded module that contains the given address.
std::string ModuleDirectory(const void* addressInModule);
// The folder of the running executable.
std::string ProgramDirectory();

}  // namespace platform
