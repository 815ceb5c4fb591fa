/*
 * Wraps dlopen, dlsym and dlclose around one handle that a Library owns, and finds the folders of
 * loaded modules and of the executable. Open always closes any earlier handle first, so a failed
 * Open leaves the object closed, with lastError saying why.
 */
#include "platform/library.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace platform {
namespace {
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  // "/opt/app/x.so" gives "/opt/app"; a name without a slash gives "."; "/x.so" gives "/".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

bool Library::Open(const std::string& absolutePath) {
  Close();
  if (absolutePath.empty() || absolutePath[0] != '/') {
    error_ = "not an absolute path: " + absolutePath;
    return false;
  }
  // RTLD_NOW resolves every symbol during Open, so an unresolved one fails here rather than at a
  // later call; RTLD_LOCAL keeps this library's symbols from serving libraries loaded later.
  handle_ = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = dlerror();
    error_ = e ? e : "dlopen failed";
    return false;
  }
  error_.clear();
  return true;
}

void Library::Close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

void* Library::Symbol(const char* name) const {
  if (!handle_ || !name) return nullptr;
  return dlsym(handle_, name);
}

std::string ModuleDirectory(const void* addressInModule) {
  Dl_info info{};
  // dladdr returns 0 when the address lies in no loaded module.
  if (!dladdr(addressInModule, &info) || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  // Links and relative names are resolved when possible; otherwise the name as dladdr reported it
  // is used.
  if (realpath(info.dli_fname, resolved)) return DirectoryOf(resolved);
  return DirectoryOf(info.dli_fname);
}

std::string ProgramDirectory() {
  char buf[PATH_MAX];
  // readlink does not terminate the text, so one byte is held back for the NUL; a failure gives
  // ".".
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  return DirectoryOf(buf);
}

}  // namespace platform
