/*
 * Passes a message to the xdg-email program as separate arguments and gives each kind of failure
 * its own MAPI code. SendMailWithDialog checks for the program, then the address, then the
 * attachment, so a missing program hides the other errors. MailUserName stands apart and needs
 * none of this.
 */
#include "platform/mail/Mail.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/crash/Process.h"

namespace {

constexpr size_t PathSize = 4096;
constexpr size_t MaxAddress = 254;

// The address becomes one argument of the mail program: nothing that could read as an option or break a line.
bool AddressUsable(const char* address) {
  if (!address || !address[0] || address[0] == '-' || std::strlen(address) > MaxAddress) return false;
  bool at = false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(address); *p; ++p) {
    // A comma, ? or & could add recipients or fields in a mailto link; spaces and control
    // characters are refused as well.
    if (*p <= ' ' || *p == 0x7F || *p == ',' || *p == '?' || *p == '&') return false;
    at = at || *p == '@';
  }
  return at;
}

}  // namespace

namespace platform {

bool MailAvailable() {
  char tool[PathSize];
  return FindProgram("xdg-email", tool, sizeof tool);
}

int SendMailWithDialog(const sMailMessage& m) {
  char tool[PathSize];
  if (!FindProgram("xdg-email", tool, sizeof tool)) return MAPI_E_NOT_SUPPORTED;
  if (!AddressUsable(m.recipientAddress)) return MAPI_E_INVALID_RECIPS;
  struct stat st {};
  // The leading slash makes the path independent of the working directory and keeps it from
  // reading as an option.
  if (!m.attachmentPath || m.attachmentPath[0] != '/' || stat(m.attachmentPath, &st) != 0 || !S_ISREG(st.st_mode))
    return MAPI_E_ATTACHMENT_NOT_FOUND;
  const char* argv[] = {"xdg-email", "--subject", m.subject ? m.subject : "", "--body", m.body ? m.body : "",
                        "--attach", m.attachmentPath, m.recipientAddress, nullptr};
  return RunProgram(tool, argv, nullptr, 0, nullptr, -1) == 0 ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

void MailUserName(char* name, size_t size) {
  if (!name || size == 0) return;
  const char* user = std::getenv("USER");
  if (!user || !user[0]) user = std::getenv("LOGNAME");
  // found->pw_name points into this buffer, so the name must be copied out before the function
  // returns.
  char buffer[1024];
  passwd entry{};
  passwd* found = nullptr;
  if ((!user || !user[0]) && getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
    user = found->pw_name;
  std::snprintf(name, size, "%s", user && user[0] ? user : "unknown");
}

}  // namespace platform
