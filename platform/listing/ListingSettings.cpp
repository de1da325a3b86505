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
  std::memmove(text, start, std::strlen(start) + 1);
  size_t n = std::strlen(text);
  while (n && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\n')) text[--n] = 0;
}

void Copy(char* dst, size_t capacity, const char* src) {
  std::snprintf(dst, capacity, "%s", src);
}

bool ParseHostPort(const char* text, u32* address, u16* port) {
  char host[64];
  Copy(host, sizeof(host), text);
  char* colon = std::strchr(host, ':');
  if (!colon) return false;
  *colon = 0;
  const long p = std::strtol(colon + 1, nullptr, 10);
  const u32 a = winsock::inet_addr(host);
  if (p <= 0 || p > 65535 || a == winsock::INADDR_NONE || a == 0) return false;
  *address = a;
  *port = winsock::htons(u16(p));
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
      out->masterAddress = 0;
      out->masterPort = 0;
      if (value[0] && !ParseHostPort(value, &out->masterAddress, &out->masterPort)) clean = false;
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

const sSettings& Settings() {
  if (!Loaded) ReloadSettings();
  return Current;
}

void ReloadSettings() {
  LoadSettings(&Current);
  Loaded = true;
}

}  // namespace listing
