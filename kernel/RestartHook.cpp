/*
 * Keeps one restart callback; a later registration replaces the earlier one.
 */
#include "kernel/RestartHook.h"

namespace {
void (*Hook)() = nullptr;
}  // namespace

void SetRestartHook(void (*hook)()) { Hook = hook; }
void (*GetRestartHook())() { return Hook; }
