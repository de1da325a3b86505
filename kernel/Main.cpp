// Program entry of Ravx. The full start-up (application object, task engine, main loop) builds on this frame.
#include "kernel/Log.h"
#include "kernel/WindowsMemoryManager.h"

int main(int argc, char** argv) {
  logOpen();
  cWindowsMemoryManager::Init();
  logWrite("-------------------< Initializing >------------------------");
  logOpenStat();
  logWrite("-------------------< End >------------------------");
  logClose();
  return 0;
}
