// The launcher's resources, registered in code under its module handle: the launcher dialog (101), the options
// library's dialog (104), the launcher picture (102) and the icon (103) as image files of the launcher's folder.
#pragma once
#include <string>

#include "platform/dialog/DialogTemplate.h"

constexpr const char* LauncherPictureFile = "Launcher/bitmap102.bmp";
constexpr const char* LauncherIconFile = "Launcher/icon103.bmp";

// `folder`: where the image files lie (empty: the launcher's own folder).
void RegisterLauncherResources(HINSTANCE module, const std::string& folder = {});
