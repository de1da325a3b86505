// A library that loads but has no "displaySetmoraDialog": the launcher must end silently with it.
extern "C" int setmoraLookalike() { return 0; }
