// Operations of the game rules whose work comes with later parts of the rules report their calls here, so that
// the routing into them can be checked; nothing listens in the program.
#pragma once
#include <cstdint>

typedef void (*tPendingRulesProbe)(const char* operation, intptr_t value);
extern tPendingRulesProbe PendingRulesProbe;

inline void ReportPendingRule(const char* operation, intptr_t value = 0) {
  if (PendingRulesProbe) PendingRulesProbe(operation, value);
}
