/*
 * Holds the program's settings in one process-wide record, guarded by a lock. LoadPreferences
 * fills the record from the INI file at start and sets the mirrored log level, the save refusal
 * and the pending load problem. TellPreferencesProblem later takes that problem and reports it
 * once. SavePreferences writes the saved keys back unless the load refused saving. LoadPreferences
 * must therefore run before the other two, and GetPreferences and ChangePreferences give copies of
 * the record and changes to it under the lock.
 */
#include "velqor/foundation/preferences.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>

#include "velqor/foundation/damaged_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/ini.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/numbers.h"
#include "velqor/foundation/system_reason.h"

namespace {

// Guards only `preferences`; logLevel copies its LogLevel so CurrentLogLevel can read it without
// the lock, and both writers of the record update that copy while still holding the lock.
std::mutex preferencesMutex;
tag_Preferences preferences;
std::atomic<int> logLevel{tag_Preferences{}.LogLevel};
// Set when the file existed but could not be read, or was damaged and could not be kept aside: it
// must not be overwritten in this run.
std::atomic<bool> saveRefused{false};

// kDamagedKept takes one %s and kDamagedStays two; TellDamagedFile picks one of them depending on
// whether the damaged file was kept aside.
constexpr char16_t kDamagedKept[] =
    u"设置文件 Preferences.ini 已损坏，无法读取。原文件已保留为 %s；本次运行使用默认设置，退出时将保存新的设置文件。";
constexpr char16_t kDamagedStays[] =
    u"设置文件 %s 已损坏，无法读取，也无法另存（%s）。本次运行使用默认设置，不会改写该文件。";
constexpr char16_t kUnreadable[] =
    u"设置文件 %s 无法读取：%s\r\n该文件留在原处，本次运行使用默认设置，不会改写它；本次运行中对设置的修改不会保存。";

// What the start found wrong with the settings file, until it is told (the log opens after the
// settings are read, since they give its level).
struct LoadProblem {
  enum class Kind { kNone, kUnreadable, kDamaged } kind = Kind::kNone;
  tstring path;
  int error = 0;             // of an unreadable file
  DamagedFileKept damaged;   // of a damaged one
};
std::mutex problemMutex;
LoadProblem loadProblem;

constexpr char16_t kMainSection[] = u"Brenquil";
constexpr char16_t kSetupSection[] = u"TbSetup";

// With no store root there is no file: loading then keeps defaults without reporting a problem,
// saving returns false, and the timer lists read empty.
std::optional<tstring> PreferencesPath() {
  const tstring root = StoreRoot();
  if (root.empty()) return std::nullopt;
  return FormatPath(u"%s/Config/Preferences.ini", root);
}

// A port key: 0, or anything that is not a port, means "none".
uint16_t PortValue(int value) { return value > 0 && value <= 0xFFFF ? static_cast<uint16_t>(value) : 0; }

// Reads the keys in the order of the file format; without a file every key takes its default.
tag_Preferences ReadPreferences(CIni* ini) {
  // GetString takes the fallback before the key, the reverse of GetInt and GetBool.
  auto text = [ini](tstring_view section, tstring_view key, tstring_view fallback) {
    if (!ini) return tstring(fallback);
    ini->SetSection(section);
    return ini->GetString(fallback, key);
  };
  auto number = [ini](tstring_view section, tstring_view key, int fallback) {
    return ini ? ini->GetInt(section, key, fallback) : fallback;
  };
  auto flag = [ini](tstring_view section, tstring_view key, int fallback) {
    return ini ? ini->GetBool(section, key, fallback) : fallback;
  };
  // Only a value equal to "yes" counts as on; "no", an empty value or any other text gives false.
  auto yes = [&](tstring_view key, tstring_view fallback) { return text(kMainSection, key, fallback) == u"yes"; };

  tag_Preferences p;
  p.AutoXmlUpdate = yes(u"autoxmlupdate", u"yes");
  // "web_shopwin" is not read: the shop-window step is on at every start, whatever the file says.
  p.web_shopwin = 1;
  const int leave = number(kMainSection, u"LeaveTimeout", 180);
  // Any value below 30, negative ones included, becomes 30; for example 10 is stored as 30.
  p.LeaveTimeout = leave < 30 ? 30u : static_cast<uint32_t>(leave);
  p.EnableLeaveMode = yes(u"EnableLeaveMode", u"yes");
  p.EnableUPNP = yes(u"EnableUPNP", u"yes");
  p.TbGetLimit = number(kMainSection, u"TbGetLimit", 216000);
  p.TbGetRefresh = number(kMainSection, u"TbGetRefresh", 43200);
  p.LastState = number(kMainSection, u"LastState", 0);
  p.PrintDbgLog = flag(kMainSection, u"PrintDbgLog", 0);
  p.LastView = number(kMainSection, u"LastView", 0);
  p.LogLevel = number(kMainSection, u"LogLevel", 2);
  // An out-of-range level becomes 3, not the default 2; for example 15 gives 3.
  if (p.LogLevel < 0 || p.LogLevel > 10) p.LogLevel = 3;
  p.TbAutoUpload = number(kSetupSection, u"TbAutoUpload", -1);
  p.TbAutoShopWin = number(kSetupSection, u"TbAutoShopWin", -1);
  p.TbAdvanceUpload = flag(kSetupSection, u"TbAdvanceUpload", 0);
  const tstring network = text(kMainSection, u"NetworkTp", u"auto");
  // Any text other than "lan" or "rasdial", such as "auto" or a misspelling, selects 1.
  p.NetworkTp = network == u"lan" ? 0 : network == u"rasdial" ? 2 : 1;
  // A stored 70000 is beyond 0xFFFF, so PortValue gives 0 and a random port is drawn below.
  p.UDPPort = PortValue(number(kMainSection, u"UDPPort", 0));
  if (p.UDPPort == 0) p.UDPPort = static_cast<uint16_t>(RandomPort() + 10);
  p.TCPPort = PortValue(number(kMainSection, u"TCPPort", 0));
  if (p.TCPPort == 0) p.TCPPort = static_cast<uint16_t>(RandomPort() + 11);
  // An empty value leaves the address at its default 0.
  if (const tstring bind = text(kMainSection, u"LocalBind", u""); !bind.empty()) p.LocalBind = IpTextToAddr(bind);
  if (const tstring ip = text(kMainSection, u"PublicIP", u""); !ip.empty()) p.PublicIP = IpTextToAddr(ip);
  p.PublicUDP = PortValue(number(kMainSection, u"PublicUDP", 0));
  p.PublicTCP = PortValue(number(kMainSection, u"PublicTCP", 0));
  p.AutoConnect = yes(u"AutoConnect", u"no");
  p.UpdateServer = text(kMainSection, u"UpdateServer", u"");
  return p;
}

const char16_t* YesNo(bool on) { return on ? u"yes" : u"no"; }

const char16_t* NetworkText(int kind) { return kind == 0 ? u"lan" : kind == 2 ? u"rasdial" : u"auto"; }

// Opens the file anew on each call, so an edit made while the program runs is seen; with no store
// root the result is empty.
tstring TimerList(tstring_view key) {
  const std::optional<tstring> path = PreferencesPath();
  if (!path) return tstring();
  CIni ini(*path, kMainSection);
  return ini.GetString(u"", key);
}

}  // namespace

tag_Preferences GetPreferences() {
  std::lock_guard<std::mutex> lock(preferencesMutex);
  return preferences;
}

// The log level is refreshed before the lock is released, so a reader never sees a new record
// paired with an old level.
void ChangePreferences(const std::function<void(tag_Preferences&)>& change) {
  std::lock_guard<std::mutex> lock(preferencesMutex);
  change(preferences);
  logLevel = preferences.LogLevel;
}

int CurrentLogLevel() { return logLevel.load(std::memory_order_relaxed); }

bool LoadPreferences() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  const std::optional<tstring> path = PreferencesPath();
  std::optional<CIni> ini;
  // Cleared first so that any errno seen afterwards comes from opening the file; if it stays 0,
  // EIO stands in for the cause.
  errno = 0;
  if (path) ini.emplace(*path, kMainSection);
  const int readError = errno != 0 ? errno : EIO;
  const bool readable = ini && ini->readable();
  const bool damaged = readable && ini->damaged();
  LoadProblem problem;
  // A missing root path is not a problem; a path whose file cannot be read records the errno for
  // the later report.
  if (path && !readable) {
    problem = {LoadProblem::Kind::kUnreadable, *path, readError, {}};
  } else if (damaged) {
    // Kept aside, the file is not lost when the exit writes the settings anew; what cannot be
    // kept aside stays and is not written over.
    problem = {LoadProblem::Kind::kDamaged, *path, 0, KeepDamagedFile(*path)};
  }
  // A damaged or unreadable file gives null, so every key takes its default.
  tag_Preferences loaded = ReadPreferences(readable && !damaged ? &*ini : nullptr);
  // Saving stays allowed only when the damaged file was moved aside, because writing over an
  // unreadable file or an unmoved damaged one would lose it.
  saveRefused = problem.kind == LoadProblem::Kind::kUnreadable ||
                (problem.kind == LoadProblem::Kind::kDamaged && !problem.damaged.keptAs);
  {
    std::lock_guard<std::mutex> lock(preferencesMutex);
    preferences = std::move(loaded);
    logLevel = preferences.LogLevel;
  }
  {
    std::lock_guard<std::mutex> lock(problemMutex);
    loadProblem = std::move(problem);
  }
  // True only when the file was read and not damaged.
  return readable && !damaged;
}

void TellPreferencesProblem(IPrompt* prompt) {
  LoadProblem problem;
  {
    std::lock_guard<std::mutex> lock(problemMutex);
    // The swap leaves kNone behind, so a second call reports nothing until the next load.
    std::swap(problem, loadProblem);
  }
  tstring text;
  switch (problem.kind) {
    case LoadProblem::Kind::kNone: return;
    case LoadProblem::Kind::kUnreadable:
      WriteLogLevel(1, u"Preferences.ini could not be read: %s", GetSystemErrorLogText(problem.error));
      text = platform::Format(kUnreadable, problem.path, GetSystemErrorText(problem.error));
      break;
    case LoadProblem::Kind::kDamaged:
      text = TellDamagedFile(problem.damaged, u"Preferences.ini", kDamagedKept, kDamagedStays);
      break;
  }
  // Without a prompt the problem goes no further than the steps above.
  if (prompt) prompt->MessageBox(text, u"提示", kMbOk | kMbIconWarning);
}

bool SavePreferences() {
  // Serializes whole saves so that two callers cannot interleave their writes to one file.
  static std::mutex saveMutex;
  std::lock_guard<std::mutex> saving(saveMutex);
  if (saveRefused) return false;
  const std::optional<tstring> path = PreferencesPath();
  if (!path) return false;
  // A copy, so the settings lock is not held while the file is written.
  const tag_Preferences p = GetPreferences();

  CIni ini(*path, kMainSection);
  // Nothing reaches the file until CommitWrites, whose result is the return value.
  ini.BeginWrites();
  ini.WriteInt(kMainSection, u"UDPPort", p.UDPPort);
  ini.WriteInt(kMainSection, u"TCPPort", p.TCPPort);
  ini.WriteBool(kMainSection, u"web_shopwin", p.web_shopwin);
  ini.WriteString(kMainSection, u"AutoXmlUpdate", YesNo(p.AutoXmlUpdate));
  ini.WriteString(kMainSection, u"NetworkTp", NetworkText(p.NetworkTp));
  ini.WriteString(kMainSection, u"EnableLeaveMode", YesNo(p.EnableLeaveMode));
  ini.WriteString(kMainSection, u"LeaveTimeout", platform::Format(u"%u", p.LeaveTimeout));
  ini.WriteString(kMainSection, u"EnableUPNP", YesNo(p.EnableUPNP));
  ini.WriteString(kMainSection, u"AutoConnect", YesNo(p.AutoConnect));
  ini.WriteString(kMainSection, u"PublicIp", AddrToIpText(p.PublicIP));
  ini.WriteInt(kMainSection, u"PublicTCP", p.PublicTCP);
  ini.WriteInt(kMainSection, u"PublicUDP", p.PublicUDP);
  ini.WriteString(kMainSection, u"LocalBind", AddrToIpText(p.LocalBind));
  ini.WriteInt(kMainSection, u"LastState", p.LastState);
  ini.WriteInt(kMainSection, u"LastView", p.LastView);
  ini.WriteInt(kSetupSection, u"TbAutoUpload", p.TbAutoUpload);
  ini.WriteInt(kSetupSection, u"TbAutoShopWin", p.TbAutoShopWin);
  ini.WriteBool(kSetupSection, u"TbAdvanceUpload", p.TbAdvanceUpload);
  return ini.CommitWrites();
}

tstring GetAutoShopwinTimer() { return TimerList(u"Auto_Shopwin_Timer"); }
tstring GetAutoUploadTimer() { return TimerList(u"Auto_Upload_Timer"); }
