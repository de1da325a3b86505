// The engine's box-based error report: a `cException` carries a description or an index, `cExceptionData` the place
// last recorded, and `Translate_w32` turns a fault code of the crash layer into an exception with the code's name.
// The game itself does not raise them; they are offered to code that wants a report and an orderly end.
#pragma once
#include <cstdint>

#include "kernel/Types.h"

constexpr int EXCEPTION_FILE_SIZE = 256;
// A fault code the crash layer does not raise itself but the names below know.
constexpr u32 STATUS_NO_MEMORY = 0xC0000017;
constexpr u32 STATUS_CONTROL_C_EXIT = 0xC000013A;

struct sExceptionPointers;

class cException {
 public:
  explicit cException(const char* description);
  explicit cException(u16 index);

  // Logs the exception with its place and shows it in a box captioned "Exception".
  void Handle();
  // With an exception: handles it, frees it and ends the process with 0. Without one: throws a new cException
  // "UNKNOWN EXCEPTION!" (thrown as a pointer, as every cException is).
  static void HandleException(cException* exception);
  // Records the place "WINDOWS", line 0, and throws a new cException named after the code.
  [[noreturn]] static void Translate_w32(u32 code, const sExceptionPointers* pointers);
  // The name Translate_w32 gives a code, with its newline; "Unknown Exception (Windows)" for others.
  static const char* CodeName(u32 code);

  const char* description;  // not owned; null when the exception has an index
  u16 index;
};

class cExceptionData {
 public:
  // The file text is cut to its field.
  static void SetFileLine(const char* file, int line);
  static const char* GetFile();
  static int GetLine();

 private:
  static char File[EXCEPTION_FILE_SIZE];
  static int Line;
};
