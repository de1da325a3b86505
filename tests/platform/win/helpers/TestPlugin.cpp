// A tiny plug-in for the module tests: one export that fills in a number, as the bot plug-in's entry does.
extern "C" __attribute__((visibility("default"))) int GetPlugin(int* out) {
  if (out) *out = 4711;
  return 1;
}
