// A library that loads but has no GetPlugin.
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 1; }
