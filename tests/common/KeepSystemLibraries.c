// Preloaded into every program of the sanitizer runs. System libraries (GL drivers, SDL's back ends, OpenAL's) are
// unloaded by their users before the leak check runs; what their globals still held then shows up as leaks in
// "<unknown module>" that nothing can name or suppress. Keeping them mapped lets LeakSanitizer see those globals
// and name the library of what is really lost. The project's own libraries (the bot plug-in) unload as usual.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <string.h>

int dlclose(void* handle) {
  static int (*next)(void*);
  if (!next) next = (int (*)(void*))dlsym(RTLD_NEXT, "dlclose");
  struct link_map* map = NULL;
  if (handle && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name &&
      (strncmp(map->l_name, "/usr/", 5) == 0 || strncmp(map->l_name, "/lib", 4) == 0))
    return 0;
  return next ? next(handle) : -1;
}
