// The listing layer's own settings: a key=value file in the run folder ("Autoexec/Listing.txt", or the file the
// environment variable RAVX_LISTING_SETTINGS names). They stay out of the configuration variables, so no dump,
// log line or crash report carries the secret key, and the kit never puts the key on the wire.
#pragma once
#include "platform/Types.h"

namespace listing {

struct sSettings {
  char gameName[32];
  char secretKey[7];
  u32 masterAddress;  // network byte order; 0 = no internet list
  u16 masterPort;     // network byte order
  u32 broadcastAddress;
  int maxServers;  // the most servers one browser keeps
};

// Reads the settings (defaults: "ravonix3", no key, no master, 255.255.255.255, 10000 servers). Returns false when the file was
// missing or held a line it did not understand (those lines are skipped).
bool LoadSettings(sSettings* out);
// The settings as last loaded (loaded on first use).
const sSettings& Settings();
void ReloadSettings();

}  // namespace listing
