/*
 * Makes an address fit for the browser and hands it to xdg-open through posix_spawnp. The child is
 * reaped on a detached thread, so the caller never waits for the opener.
 */
#include "velqor/foundation/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "platform/codepage.h"

extern char** environ;

tstring BrowserAddress(tstring_view address) {
  // Any C0 control character or DEL rejects the whole address; non-ASCII characters pass.
  for (const char16_t c : address)
    if (c < 0x20 || c == 0x7F) return tstring();
  if (address.substr(0, 5) == u"http:" || address.substr(0, 6) == u"https:") return tstring(address);
  return u"http://" + tstring(address);
}

bool OpenUrlInIE(tstring_view address) {
  const tstring url = BrowserAddress(address);
  if (url.empty()) return false;
  std::string program = "xdg-open";
  std::string argument = platform::Utf16ToUtf8(url);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  // posix_spawnp searches PATH and runs no shell, so the URL stays a single argument. False means
  // only that spawning failed, not that the browser failed later.
  if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // The opener may live as long as the browser; nobody waits for it but its reaper.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
  return true;
}
