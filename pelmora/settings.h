#pragma once
// The plug-in's settings: where the marketplace's hosts are, the registered application's key and
// secret, the login constant, an extra CA bundle and the HTTP time-outs. They are read once, on
// first use, from "pelmora.ini" beside the library (section [pelmora], UTF-8); each key can be
// overridden by the environment variable PELMORA_ followed by the key in capitals (for example
// PELMORA_GATEWAY). The plug-in keeps no other files.
//
// The secrets (app_secret, login_constant) are never written to any log or message.
#include <string>

#include "shared/tstring.h"

struct PelmoraSettings {
  // Marketplace hosts, each "scheme://host[:port]" without a trailing slash.
  tstring gateway;            // key gateway: the open-platform gateway
  tstring container;          // key container: the session container
  tstring login;              // key login: web log-in, log-out and single sign-on
  tstring checkcode;          // key checkcode: the log-in check-code picture
  tstring shop;               // key shop: the quick-menu data
  tstring trade;              // key trade: pay page and bought-items list
  tstring payment;            // key payment: batch payment
  tstring home;               // key home: the marketplace home page
  tstring search;             // key search
  tstring promotion;          // key promotion
  tstring item;               // key item: item pages
  tstring buy;                // key buy: cart and order pages
  tstring checkoutCheckcode;  // key checkout_checkcode
  tstring publish;            // key publish: the item publish form
  tstring seller;             // key seller: the seller pages
  tstring logistics;          // key logistics

  tstring pictureDomain;  // key picture_domain: the picture servers' domain
  tstring cookieDomain;   // key cookie_domain: the marketplace's cookie domain, with a leading dot

  tstring appKey;         // key app_key
  tstring appSecret;      // key app_secret (secret)
  tstring loginConstant;  // key login_constant (secret)

  // key picture_folders: the folders, separated by ":", whose files may be uploaded as local
  // pictures (the program's store picture folder and its temporary folder); none when empty.
  tstring pictureFolders;

  std::string caFile;  // key ca_file: an extra CA bundle; empty for the system's

  // A value that is not a positive decimal number keeps the default.
  int httpConnectTimeoutMs = 15000;  // key http_connect_timeout_ms
  int httpIoTimeoutMs = 15000;       // key http_io_timeout_ms
  int httpWaitTimeoutMs = 30000;     // key http_wait_timeout_ms
};

// The settings of this process, read on first use (thread-safe) and unchanged afterwards.
const PelmoraSettings& GetPelmoraSettings();

// Reads the settings from the given file (a missing or unreadable file leaves every key at its
// default) and applies the environment's overrides as they are now.
PelmoraSettings LoadPelmoraSettings(const std::string& iniPath);
