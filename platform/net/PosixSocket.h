// The system calls behind the Winsock layer, kept in their own file so that the system's socket headers and the
// Winsock names never meet in one translation unit. Addresses and ports in network byte order; every call returns
// -1 on failure with the error already mapped to its WSA code.
#pragma once
#include "platform/Types.h"

namespace platform::posix {

int LastError();
void SetLastError(int code);
// The system's name and text of the error behind a WSA code ("EADDRINUSE (Address already in use)"), or null
// for a code no errno maps to.
const char* ErrorText(int code);

int UdpSocket();
int SetNonBlocking(int s, bool on);
enum eSocketOption { OPT_BROADCAST, OPT_SNDBUF, OPT_RCVBUF, OPT_SNDTIMEO_MS, OPT_RCVTIMEO_MS };
int SetOption(int s, eSocketOption option, int value);
int GetOption(int s, eSocketOption option, int* value);
int Bind(int s, u32 address, u16 port);
int LocalAddress(int s, u32* address, u16* port);
int Close(int s);
int SendTo(int s, const void* data, int length, u32 address, u16 port);
int RecvFrom(int s, void* data, int length, u32* address, u16* port);

int HostName(char* name, int length);
// Up to `capacity` IPv4 addresses of the name; returns their count, or -1 with a resolver error.
int ResolveIPv4(const char* name, u32* addresses, int capacity);
int ParseIPv4(const char* text, u32* address);
void FormatIPv4(u32 address, char* text, int capacity);
u32 FirstNonLoopbackIPv4();

}  // namespace platform::posix
