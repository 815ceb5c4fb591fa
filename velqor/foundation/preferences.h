#pragma once
// The program's settings, "Config/Preferences.ini" under the store root: section "Brenquil"
// holds every key but three, section "TbSetup" holds TbAutoUpload, TbAutoShopWin and
// TbAdvanceUpload. Read once at start-up, changed in memory by a few commands, and written back
// at exit and after those commands.
//
// The record is shared by the user-interface thread, the manager thread and the jobs: it is
// read as a copy and changed under its lock.
#include <cstdint>
#include <functional>

#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"

// Field names are the keys of the file.
struct tag_Preferences {
  bool AutoXmlUpdate = true;       // "autoxmlupdate", yes/no; read and saved only
  int web_shopwin = 1;             // flag, always 1 after loading; shop-window step of re-listing
  uint32_t LeaveTimeout = 180;     // at least 30; read and saved only
  bool EnableLeaveMode = true;     // yes/no; read and saved only
  bool EnableUPNP = true;          // yes/no; read and saved only
  int TbGetLimit = 216000;         // seconds; not saved
  int TbGetRefresh = 43200;        // seconds; not saved
  int LastState = 0;               // read and saved only
  int PrintDbgLog = 0;             // flag; not saved
  int LastView = 0;                // read and saved only
  int LogLevel = 2;                // 0..10, else 3; not saved
  int TbAutoUpload = -1;           // "TbSetup"; seconds, -1 = scheduled re-listing off
  int TbAutoShopWin = -1;          // "TbSetup"; seconds, -1 = scheduled shop window off
  int TbAdvanceUpload = 0;         // "TbSetup"; flag
  int NetworkTp = 1;               // 0 "lan", 1 "auto", 2 "rasdial"; read and saved only
  uint16_t UDPPort = 0;            // 0 draws a random port; read and saved only
  uint16_t TCPPort = 0;            // 0 draws a random port; the local description editor's port
  uint32_t LocalBind = 0;          // IPv4 address in network byte order; read and saved only
  uint32_t PublicIP = 0;           // saved as "PublicIp"; read and saved only
  uint16_t PublicUDP = 0;          // read and saved only
  uint16_t PublicTCP = 0;          // read and saved only
  bool AutoConnect = false;        // yes/no; read and saved only
  tstring UpdateServer;            // "UpdateServer": scheme://host[:port] of the update check; not saved
};

// A copy of the current settings.
tag_Preferences GetPreferences();
// Changes the settings in memory under their lock (the caller saves when the change is kept).
void ChangePreferences(const std::function<void(tag_Preferences&)>& change);
// The configured log level, for the log's hot path.
int CurrentLogLevel();

// Seeds the C library's generator with the clock and reads the file into the settings, each
// key with its default and load rule. False (defaults kept) when the store root is not set, or
// the file exists but cannot be read, or it is damaged (no INI text: CIni::damaged). A damaged
// file is moved aside ("Preferences.damaged.ini", KeepDamagedFile), so the next save writes
// a new file; an unreadable file, or a damaged one that cannot be moved, is not written over in
// this run (SavePreferences writes nothing).
bool LoadPreferences();
// Once the log is open: a file the last LoadPreferences could not read or found damaged is logged
// and told through `prompt` (null: only the log), in Chinese with what became of it; at most once
// per load.
void TellPreferencesProblem(IPrompt* prompt);
// Writes the saved keys in their fixed order in one atomic replacement of the file; keys the
// program does not know stay as they are. False when nothing was written.
bool SavePreferences();

// The comma lists "Auto_Shopwin_Timer" and "Auto_Upload_Timer" of "Brenquil", read afresh on
// every call; empty when missing or empty.
tstring GetAutoShopwinTimer();
tstring GetAutoUploadTimer();
