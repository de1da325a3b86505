/*
 * Carries a fatal error from the throw to the final report. The place is stored in static data and
 * the exception, thrown as a pointer, holds a text or a number; HandleException then logs both,
 * shows them in a box and ends the program. Translate_w32 feeds system exception codes into the
 * same path.
 */
#include "kernel/Exception.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "platform/crash/Crash.h"
#include "platform/win/MessageBox.h"

// One place for the whole program: each SetFileLine overwrites it, and Handle prints what is
// stored when it runs, not when the exception was made.
char cExceptionData::File[EXCEPTION_FILE_SIZE] = "";
int cExceptionData::Line = 0;

namespace {
struct sCodeName {
  u32 code;
  const char* name;
};
constexpr sCodeName CodeNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, "STATUS_ACCESS_VIOLATION\n"},
    {EXCEPTION_IN_PAGE_ERROR, "STATUS_IN_PAGE_ERROR\n"},
    {EXCEPTION_INVALID_HANDLE, "STATUS_INVALID_HANDLE\n"},
    {STATUS_NO_MEMORY, "STATUS_NO_MEMORY\n"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "STATUS_ILLEGAL_INSTRUCTION\n"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "STATUS_NONCONTINUABLE_EXCEPTION\n"},
    {EXCEPTION_INVALID_DISPOSITION, "STATUS_INVALID_DISPOSITION\n"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "STATUS_ARRAY_BOUNDS_EXCEEDED\n"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "STATUS_FLOAT_DENORMAL_OPERAND\n"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "STATUS_FLOAT_DIVIDE_BY_ZERO\n"},
    {EXCEPTION_FLT_INEXACT_RESULT, "STATUS_FLOAT_INEXACT_RESULT\n"},
    {EXCEPTION_FLT_INVALID_OPERATION, "STATUS_FLOAT_INVALID_OPERATION\n"},
    {EXCEPTION_FLT_OVERFLOW, "STATUS_FLOAT_OVERFLOW\n"},
    {EXCEPTION_FLT_STACK_CHECK, "STATUS_FLOAT_STACK_CHECK\n"},
    {EXCEPTION_FLT_UNDERFLOW, "STATUS_FLOAT_UNDERFLOW\n"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "STATUS_INTEGER_DIVIDE_BY_ZERO\n"},
    {EXCEPTION_INT_OVERFLOW, "STATUS_INTEGER_OVERFLOW\n"},
    {EXCEPTION_PRIV_INSTRUCTION, "STATUS_PRIVILEGED_INSTRUCTION\n"},
    {EXCEPTION_STACK_OVERFLOW, "STATUS_STACK_OVERFLOW\n"},
    {STATUS_CONTROL_C_EXIT, "STATUS_CONTROL_C_EXIT\n"},
};
}  // namespace

// The text is kept as a pointer, not copied, so it must outlive the exception. A null description
// makes Handle print the index instead.
cException::cException(const char* text) : description(text), index(0) {}
cException::cException(u16 number) : description(nullptr), index(number) {}

void cException::Handle() {
  // Fixed buffer: snprintf cuts a longer report to fit.
  char box[LOG_LINE_SIZE];
  if (description)
    std::snprintf(box, sizeof box, " Description: %s\n\n File: %s\n Line: %d\n", description,
                  cExceptionData::GetFile(), cExceptionData::GetLine());
  else
    std::snprintf(box, sizeof box, " Index: %d\n\n File: %s\n Line: %d\n", int(index), cExceptionData::GetFile(),
                  cExceptionData::GetLine());
  logWrite("%s", "");
  logWrite("%s", "");
  logWrite("--------------------- EXCEPTION --------------------");
  if (description)
    logWrite(" Description: %s", description);
  else
    logWrite(" Index: %d", int(index));
  logWrite(" File: %s", cExceptionData::GetFile());
  logWrite(" Line: %d", cExceptionData::GetLine());
  logWrite("----------------------------------------------------");
  logWrite("%s", "");
  logWrite("%s", "");
  // Comes last, so the log lines are already handed over while the box waits for the user.
  MessageBox(nullptr, box, "Exception", MB_ICONERROR);
}

void cException::HandleException(cException* exception) {
  // Null does not return either: it throws a new exception, which the caller's surroundings must
  // catch.
  if (!exception) throw new cException("UNKNOWN EXCEPTION!");
  exception->Handle();
  // The exception must come from new, as the throws here do. The program then ends with exit code
  // 0.
  delete exception;
  std::exit(0);
}

const char* cException::CodeName(u32 code) {
  for (const sCodeName& c : CodeNames)
    if (c.code == code) return c.name;
  // A code not in the table gets this text. Every result is a string literal, so cException can
  // keep the pointer.
  return "Unknown Exception (Windows)";
}

void cException::Translate_w32(u32 code, const sExceptionPointers*) {
  cExceptionData::SetFileLine("WINDOWS", 0);
  throw new cException(CodeName(code));
}

void cExceptionData::SetFileLine(const char* file, int line) {
  // The name is copied into the static array, so the caller's string may go away afterwards; null
  // is stored as an empty name.
  CopyTextField(File, file ? file : "");
  Line = line;
}

const char* cExceptionData::GetFile() { return File; }
int cExceptionData::GetLine() { return Line; }
