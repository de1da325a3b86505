/* A stand-in for the bot plug-in: a separate shared library that only knows the address of the line function. */
typedef struct {
  float x, y, z;
} sPoint;
typedef void (*tLine)(const sPoint*, const sPoint*, int);

__attribute__((visibility("default"))) void CallDebugLine(void* address, float x, int colour) {
  const sPoint from = {x, 0, 0}, to = {x, 1, 0};
  ((tLine)address)(&from, &to, colour);
}
