// The texts of the launcher and of the options dialog, read from "lang.txt". The launcher owns them and hands the
// options library a pointer, so this one definition (fourteen strings in this order) serves both.
#pragma once
#include "launcher/setmora/strlib/String.h"

class cLocal {
 public:
  tString langid;
  tString appname;          // the launcher's caption and the caption of its error boxes
  tString play;
  tString options;
  tString exit;
  tString optionsdlgname;   // the options dialog's caption
  tString vsync;
  tString dynamicva;
  tString trilinear;
  tString adapters;
  tString resolution;
  tString renderesettings;  // the options dialog's renderer group
  tString apprunerror;      // the game could not be started
  tString dllloaderror;     // the options library could not be loaded
};
