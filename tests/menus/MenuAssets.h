// The generated menu atlas and glyph fonts and the shipped language file, copied where the menus look for them.
#pragma once
#include <filesystem>
#include <string>

namespace test {

inline void CopyFile(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

inline void CopyMenuAssets() {
  const std::string textures = RAVX_MENU_TEXTURES, data = RAVX_DATA_DIR;
  for (const char* name : {"HUD_all.tga", "font_armor.tga", "font_armor.fa", "font7s.tga", "font7s.fa",
                           "MinimapIcons.tga", "small.tga", "small.fa2", "Sights.tga"})
    CopyFile(textures + "/" + name, std::string("Graphics/MenuTextures/") + name);
  CopyFile(data + "/Language/MenuDatas/English.lng", "MenuDatas/English.lng");
}

}  // namespace test
