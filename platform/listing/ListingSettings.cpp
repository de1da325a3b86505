/*
 * Parses the key=value settings file into one shared sSettings that the rest of the layer reads
 * through Settings(). LoadSettings fills in defaults first and then overwrites them line by line,
 * so a bad or absent line leaves the default or the earlier value standing. Master entries go
 * through AddMasters, which resolves and appends them in network byte order, ready for socket
 * calls and for comparison in IsMaster.
 */
#include "platform/listing/ListingSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/net/Winsock.h"

namespace listing {
namespace {
constexpr const char* DEFAULT_FILE = "Autoexec/Listing.txt";
constexpr const char* FILE_VARIABLE = "RAVX_LISTING_SETTINGS";

void Trim(char* text) {
  char* start = text;
  while (*start == ' ' || *start == '\t') ++start;
  // The ranges overlap, hence memmove; the extra byte carries the terminator along.
  std::memmove(text, start, std::strlen(start) + 1);
  size_t n = std::strlen(text);
  while (n && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\n')) text[--n] = 0;
}

void Copy(char* dst, size_t capacity, const char* src) {
  std::snprintf(dst, capacity, "%s", src);
}

// One host:port of the master list; a name adds every address it resolves to. False when it is not one.
bool AddMasters(const char* text, sSettings* out) {
  char host[64];
  Copy(host, sizeof(host), text);
  Trim(host);
  char* colon = std::strchr(host, ':');
  if (!colon) return false;
  *colon = 0;
  char* end = nullptr;
  const long p = std::strtol(colon + 1, &end, 10);
  // The port must be the whole rest of the text: "host:80" passes, while "host:", "host:80x" and
  // "host:70000" are refused.
  if (p <= 0 || p > 65535 || end == colon + 1 || *end || !host[0]) return false;
  u32 addresses[MAX_MASTERS];
  int count = 0;
  const u32 a = winsock::inet_addr(host);
  if (a != winsock::INADDR_NONE) {
    addresses[count++] = a;
  } else if (const winsock::HOSTENT* h = winsock::gethostbyname(host)) {
    for (char** entry = h->h_addr_list; entry && *entry && count < MAX_MASTERS; ++entry)
      std::memcpy(&addresses[count++], *entry, 4);
  }
  if (!count) return false;
  for (int i = 0; i < count; ++i) {
    if (addresses[i] == 0 || addresses[i] == winsock::INADDR_NONE) return false;
    // A full list is no error: the surplus addresses are dropped and the line still counts as
    // understood.
    if (out->masterCount == MAX_MASTERS) return true;
    out->masterAddresses[out->masterCount] = addresses[i];
    out->masterPorts[out->masterCount] = winsock::htons(u16(p));
    ++out->masterCount;
  }
  return true;
}

sSettings Current;
bool Loaded = false;
}  // namespace

bool LoadSettings(sSettings* out) {
  std::memset(out, 0, sizeof(*out));
  Copy(out->gameName, sizeof(out->gameName), "ravonix3");
  out->broadcastAddress = 0xFFFFFFFFu;
  out->maxServers = 10000;
  const char* path = std::getenv(FILE_VARIABLE);
  // An empty variable counts as unset and falls back to the default path.
  FILE* f = std::fopen(path && *path ? path : DEFAULT_FILE, "r");
  if (!f) return false;
  bool clean = true;
  char line[256];
  while (std::fgets(line, sizeof(line), f)) {
    Trim(line);
    if (!line[0] || line[0] == '#' || (line[0] == '/' && line[1] == '/')) continue;
    char* eq = std::strchr(line, '=');
    if (!eq) {
      clean = false;
      continue;
    }
    *eq = 0;
    char* value = eq + 1;
    Trim(line);
    Trim(value);
    if (std::strcmp(line, "GameName") == 0) {
      Copy(out->gameName, sizeof(out->gameName), value);
    } else if (std::strcmp(line, "SecretKey") == 0) {
      Copy(out->secretKey, sizeof(out->secretKey), value);
    } else if (std::strcmp(line, "Master") == 0) {
      // A later Master line replaces the earlier list instead of adding to it.
      out->masterCount = 0;
      for (char* part = value; part && *part;) {
        char* comma = std::strchr(part, ',');
        // Cutting at the comma ends this part in place; for "a:1,b:2" the first pass sees "a:1"
        // and the next starts at "b:2".
        if (comma) *comma = 0;
        if (!AddMasters(part, out)) clean = false;
        part = comma ? comma + 1 : nullptr;
      }
      // The single-master fields mirror entry 0, so they have to be set after the whole list is
      // parsed.
      out->masterAddress = out->masterCount ? out->masterAddresses[0] : 0;
      out->masterPort = out->masterCount ? out->masterPorts[0] : 0;
    } else if (std::strcmp(line, "Broadcast") == 0) {
      const u32 a = winsock::inet_addr(value);
      if (a == winsock::INADDR_NONE && std::strcmp(value, "255.255.255.255") != 0)
        clean = false;
      else
        out->broadcastAddress = a;
    } else if (std::strcmp(line, "MaxServers") == 0) {
      char* end = nullptr;
      const long n = std::strtol(value, &end, 10);
      if (end == value || *end || n < 1 || n > 1000000)
        clean = false;
      else
        out->maxServers = int(n);
    } else {
      clean = false;
    }
  }
  std::fclose(f);
  return clean;
}

bool IsMaster(const sSettings& settings, u32 address, u16 port) {
  for (int i = 0; i < settings.masterCount && i < MAX_MASTERS; ++i)
    if (settings.masterAddresses[i] == address && settings.masterPorts[i] == port) return true;
  return false;
}

// Returns a reference to the shared object, so a later reload changes what its holders see.
const sSettings& Settings() {
  if (!Loaded) ReloadSettings();
  return Current;
}

void ReloadSettings() {
  LoadSettings(&Current);
  // Set whatever LoadSettings returned, so a missing file leaves the defaults in force and isn't
  // looked for again on each call.
  Loaded = true;
}

}  // namespace listing
