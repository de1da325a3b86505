// Simple MAPI stand-in: one message with one attachment handed to the desktop's mail program (xdg-email), which
// shows it to the user for editing and sending. Results use the Simple MAPI numbers.
#pragma once
#include <cstddef>

constexpr int SUCCESS_SUCCESS = 0;
constexpr int MAPI_E_FAILURE = 2;
constexpr int MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr int MAPI_E_INVALID_RECIPS = 25;
constexpr int MAPI_E_NOT_SUPPORTED = 26;

struct sMailMessage {
  const char* subject = "";
  const char* body = "";
  const char* recipientName = "";
  const char* recipientAddress = "";  // required: there is no built-in address
  const char* attachmentPath = "";    // required, an existing file
  const char* attachmentName = "";
};

namespace platform {

// Whether a mail program can be started (xdg-email on the PATH).
bool MailAvailable();

// Hands the message to the mail program and waits for it. SUCCESS_SUCCESS only when the mail program took it;
// MAPI_E_NOT_SUPPORTED without a mail program, MAPI_E_INVALID_RECIPS for a missing or malformed address,
// MAPI_E_ATTACHMENT_NOT_FOUND when the attachment is not there, MAPI_E_FAILURE when the mail program failed.
int SendMailWithDialog(const sMailMessage& message);

// The name of the user running the program ("unknown" when there is none).
void MailUserName(char* name, size_t size);

}  // namespace platform
