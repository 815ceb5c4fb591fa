#pragma once
// The maker's update site as the simulator plays it: "/velqor/new.txt" answers the build stamp of
// the newest version (16 bytes, plain text), "/velqor/download.html" the page that offers it.
#include <mutex>
#include <string>

namespace marketsim {

class Server;

class UpdateSite {
 public:
  // The stamp of the version the program is built as: the program is up to date.
  static constexpr char kCurrentStamp[] = "2012022512303001";

  // Registers the two paths. The site must outlive the server's serving.
  explicit UpdateSite(Server& server, std::string versionText = kCurrentStamp);
  UpdateSite(const UpdateSite&) = delete;
  UpdateSite& operator=(const UpdateSite&) = delete;

  // What the version file answers from now on, as it stands (any length).
  void SetVersionText(std::string text);

 private:
  std::string VersionText() const;

  mutable std::mutex mutex_;
  std::string versionText_;
};

}  // namespace marketsim
