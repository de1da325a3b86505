// The crash reporter's helper as the tests start it: boxes go to the file named by RAVX_TEST_BOXES (caption, text
// and style, as the reporter tests read them) and are answered with RAVX_TEST_ANSWER.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/CrashReporter.h"
#include "platform/win/MessageBox.h"

int main(int argc, char** argv) {
  const char* boxes = std::getenv("RAVX_TEST_BOXES");
  const char* answer = std::getenv("RAVX_TEST_ANSWER");
  const std::string file = boxes ? boxes : "boxes.txt";
  const int reply = answer ? std::atoi(answer) : IDNO;
  platform::SetMessageBoxHook([file, reply](HWND, const std::string& text, const std::string& caption, UINT type) {
    if (FILE* f = std::fopen(file.c_str(), "ab")) {
      std::fprintf(f, "%s\x1f%s\x1f%u\x1e", caption.c_str(), text.c_str(), type);
      std::fclose(f);
    }
    return reply;
  });
  const int code = RunCrashReportHelper(argc, argv);
  return code >= 0 ? code : 3;  // started without the helper argument
}
