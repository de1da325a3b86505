// Every data file the program opens by a name written in its code is in the assembled run folder, in one of its
// packs or loose beside them: an element that names an effect, a texture, a menu description, a curve or a sound
// the content lacks draws or plays nothing, so a name added to the code without its file fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kernel/OneZipFile.h"
#include "tests/common/TestCommon.h"

namespace fs = std::filesystem;

namespace {

// The folders of the program's own code.
const char* const CodeFolders[] = {"kernel", "Graphics_Engine", "network", "physics", "gui",    "sound",
                                   "world",  "game",            "menus",   "effects", "app",    "ai"};
// Kinds of data file: effects, compiled and source shaders, pictures, fonts, menu, HUD, language and game-play
// descriptions, curves, sounds, models, animations, level files, settings.
const char* const Extensions[] = {"shd", "vso",  "pso",    "vsh",   "psh",    "tga",        "jpg",   "dds",
                                  "bmp", "fa",   "fa2",    "dat",   "lng",    "mnu",        "fv",    "wav",
                                  "ogg", "eal",  "avi",    "sca",   "ocl",    "det",        "dyn",   "gpm",
                                  "cfg", "fxs",  "mat",    "anm",   "lib",    "bon",        "human", "option",
                                  "car", "tyre", "engine", "wheel", "gearbox", "drivetrain", "mission"};
// Literals of those kinds that name no file of the run folder, each with its reason.
const std::map<std::string, std::string> NotData = {
    {"shader.shd", "the stand-in name of the file being read, in the effect reader's error line"},
    {"flash.fv", "an ending the start-up's cache filter compares names with, not a file"},
    {"gamesettings.dat", "the settings file, written by the program at its first save"},
};
// The sound-effects code reads its names under the folder of the mixing rate (the build makes each); the sound
// manager's fallback sample is read as it stands.
const char* const SoundRates[] = {"sound11/", "sound22/", "sound44/"};

struct sLiteral {
  std::string name;   // as the path rule reads it: backslashes as slashes, trailing blanks dropped, lower case
  std::string where;  // file:line
};

std::string PathRule(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

bool IsDataName(const std::string& name) {
  if (name.empty() || name.find("//") != std::string::npos) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("_./-", c)) return false;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string ext = name.substr(dot + 1);
  return std::any_of(std::begin(Extensions), std::end(Extensions), [&](const char* e) { return ext == e; });
}

// The string literals of C++ text outside comments and character literals, with their lines.
void CollectLiterals(const std::string& text, const std::string& file, std::vector<sLiteral>* out) {
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      i = std::min(text.find('\n', i), text.size()) - 1;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = std::min(text.find("*/", i + 2), text.size());
      line += int(std::count(text.begin() + long(i), text.begin() + long(end), '\n'));
      i = end + 1;
    } else if (c == '\'') {
      for (++i; i < text.size() && text[i] != '\'' && text[i] != '\n'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '"') {
      std::string value;
      for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
      }
      const std::string name = PathRule(value);
      if (IsDataName(name)) out->push_back({name, file + ":" + std::to_string(line)});
    }
  }
}

// The names the run folder holds, by the path rule: the entries of its packs and its loose files.
std::set<std::string> HeldNames(const fs::path& run) {
  std::set<std::string> held;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(run)) {
    if (!e.is_regular_file()) continue;
    const std::string relative = PathRule(fs::relative(e.path(), run).generic_string());
    held.insert(relative);
    const std::string ext = relative.substr(std::min(relative.size(), relative.rfind('.') + 1));
    if (ext != "cod") continue;
    cOneZipFile pack;
    if (!pack.Open(e.path().c_str(), 0)) continue;
    char name[ZIP_NAME_SIZE];
    for (int i = 0; i < pack.GetEntryNum(); ++i) {
      pack.GetEntryName(i, name, sizeof name);
      held.insert(PathRule(name));
    }
  }
  return held;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Whether the run folder holds what the literal names. A curve is read from the curve folder; a sound name as it
// stands or under each rate's folder; a name without a folder, or one starting with a separator, is the end of a path the code
// builds (a scene's folder, a menu description's folder), found as the end of some held name.
bool Holds(const std::set<std::string>& held, const std::string& name) {
  if (EndsWith(name, ".fv") && name.rfind("fv/", 0) != 0) return held.count("fv/" + name) != 0;
  if (name.rfind("sound/", 0) == 0)
    return held.count(name) != 0 || std::all_of(std::begin(SoundRates), std::end(SoundRates),
                       [&](const char* rate) { return held.count(rate + name) != 0; });
  if (name[0] == '/' || name.find('/') == std::string::npos) {
    const std::string end = name[0] == '/' ? name : "/" + name;
    return held.count(name[0] == '/' ? name.substr(1) : name) != 0 ||
           std::any_of(held.begin(), held.end(), [&](const std::string& h) { return EndsWith(h, end); });
  }
  return held.count(name) != 0;
}

std::vector<std::string> Missing(const std::vector<sLiteral>& literals, const std::set<std::string>& held) {
  std::vector<std::string> missing;
  for (const sLiteral& l : literals)
    if (!NotData.count(l.name) && !Holds(held, l.name)) missing.push_back(l.name + " (" + l.where + ")");
  return missing;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += "  " + l + "\n";
  return text;
}

TEST(DataNames, EveryNameTheCodeOpensIsInTheRunFolder) {
  std::vector<sLiteral> literals;
  for (const char* folder : CodeFolders) {
    const fs::path root = fs::path(RAVX_SOURCE_DIR) / folder;
    if (!fs::exists(root)) continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
        CollectLiterals(test::ReadFile(e.path().string()), fs::relative(e.path(), RAVX_SOURCE_DIR).string(),
                        &literals);
    }
  }
  ASSERT_GT(literals.size(), 40u) << "the sources were not found";
  const std::set<std::string> held = HeldNames(RAVX_RUN_FOLDER);
  ASSERT_TRUE(held.count("game.cod") && held.count("language.cod")) << "the run folder is not assembled";
  const std::vector<std::string> missing = Missing(literals, held);
  EXPECT_TRUE(missing.empty()) << "named in the code, missing from " << RAVX_RUN_FOLDER << ":\n" << Lines(missing);
}

// The check itself on a small source and run folder: what it must find and what it must let pass.
TEST(DataNames, TheCheckFindsANameWithoutItsFile) {
  const std::string source =
      "// \"Shaders\\\\Commented.shd\" is no use\n"
      "Load(\"shaders\\\\halvo_pr.shd \");  Load(\"Shaders/Gone.shd\");\n"
      "Curve(\"menu\\\\slide.fv\"); Curve(\"Lost.fv\"); Log(\"%s.tga\"); Text(\"not a file\");\n"
      "Sound(\"Sound/volumes.dat\"); Sound(\"Sound/defines.dat\"); Sound(\"Sound/default.wav\");\n"
      "Scene(\"/scene.dyn\"); Part(\"f1.tga\");\n"
      "char c = '\"'; Load(\"SHADER.SHD\"); /* \"Block.tga\" */ Load(\"Textures\\\\Missing.TGA\");\n";
  std::vector<sLiteral> literals;
  CollectLiterals(source, "demo.cpp", &literals);
  const std::set<std::string> held = {"shaders/halvo_pr.shd",     "fv/menu/slide.fv",         "sound11/sound/volumes.dat",
                                      "sound22/sound/volumes.dat", "sound44/sound/volumes.dat", "sound44/sound/defines.dat",
                                      "scene/demo/scene.dyn",      "graphics/backdrop/f1.tga",
                                      "sound/default.wav"};
  EXPECT_EQ(Missing(literals, held),
            (std::vector<std::string>{"shaders/gone.shd (demo.cpp:2)", "lost.fv (demo.cpp:3)",
                                      "sound/defines.dat (demo.cpp:4)", "textures/missing.tga (demo.cpp:6)"}));
}

}  // namespace
