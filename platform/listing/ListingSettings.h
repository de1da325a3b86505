// The listing layer's own settings: a key=value file in the run folder ("Autoexec/Listing.txt", or the file the
// environment variable RAVX_LISTING_SETTINGS names). They stay out of the configuration variables, so no dump,
// log line or crash report carries the secret key, and the kit never puts the key on the wire.
#pragma once
#include "platform/Types.h"

namespace listing {

constexpr int MAX_MASTERS = 4;

struct sSettings {
  char gameName[32];
  char secretKey[7];
  u32 masterAddress;  // network byte order; 0 = no internet list. The first master: the one browsers ask
  u16 masterPort;     // network byte order
  // Every master (the first included): servers heartbeat to each, and any of them may introduce a negotiation.
  int masterCount;
  u32 masterAddresses[MAX_MASTERS];
  u16 masterPorts[MAX_MASTERS];
  u32 broadcastAddress;
  int maxServers;  // the most servers one browser keeps
};

// Reads the settings (defaults: "ravonix3", no key, no master, 255.255.255.255, 10000 servers). "Master" is one
// host:port or several separated by commas; a host name stands for every address it resolves to (several
// masters under one name), up to MAX_MASTERS in all. Returns false when the file was
// missing or held a line it did not understand (those lines are skipped).
bool LoadSettings(sSettings* out);
// True when address:port (network byte order) is one of the masters.
bool IsMaster(const sSettings& settings, u32 address, u16 port);
// The settings as last loaded (loaded on first use).
const sSettings& Settings();
void ReloadSettings();

}  // namespace listing
