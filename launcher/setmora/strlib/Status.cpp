/*
 * Passes later changes to a status, by Reset, copy assignment or a bare code, through the Set that
 * takes a plain text.
 */
#include "launcher/setmora/strlib/Status.h"

namespace {
constexpr const char* StatusOk = "Status OK.";
}

// Without memory for the message the status simply has no text; its code still tells.
tStatus::tStatus() : text(StatusOk) {}

tStatus::tStatus(const tStatus& other) : text(other.text), code(other.code), value(other.value) {}

void tStatus::Reset() { Set(StatusOk, OK, 0); }

bool tStatus::Set(const char* message, int newCode, int newValue) {
  // Needed because assigning null leaves a tString unchanged: a bare code passes null and would
  // otherwise keep the old message.
  text.Empty();
  text = message;
  code = newCode;
  value = newValue;
  return true;
}

bool tStatus::Set(const tString& message, int newCode, int newValue) {
  return Set(message.GetText(), newCode, newValue);
}

tStatus& tStatus::operator=(const tStatus& other) {
  // Without this test Set would delete the text and then copy from it.
  if (this != &other) Set(other.text, other.code, other.value);
  return *this;
}

tStatus& tStatus::operator=(int newCode) {
  Set(nullptr, newCode, 0);
  return *this;
}
