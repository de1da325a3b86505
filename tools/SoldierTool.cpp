// ravx_soldier <stage folder> <cast file> <cast> [<cast whose animations it shares>]
// Writes the cast's third- and first-person soldier below <stage folder>/CA/Casts/<cast>/{Tps,Fps}/ and refuses
// (exit 1) a cast whose library lacks a state the game plays for it or names an animation file that is not there.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tools/SoldierWriter.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every "File" of the library must exist below the stage folder (pack paths use '\').
bool FilesPresent(const fs::path& root, const std::string& lib) {
  std::istringstream in(lib);
  std::string t;
  bool ok = true;
  while (in >> t) {
    if (t != "File" || !(in >> t)) continue;
    for (char& c : t)
      if (c == '\\') c = '/';
    if (!fs::exists(root / t)) {
      std::fprintf(stderr, "ravx_soldier: %s is missing\n", t.c_str());
      ok = false;
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: ravx_soldier <stage folder> <cast file> <cast> [<shared cast>]\n");
    return 2;
  }
  const fs::path root = argv[1];
  const std::string cast = argv[3];
  const std::string source = argc > 4 ? argv[4] : cast;
  const std::vector<std::string> weapons = soldier::CastWeapons(Slurp(argv[2]));
  // The states of the shared cast, whose files this cast names; it writes its own for the weapons only it carries.
  std::set<std::string> shared;
  if (source != cast)
    for (const soldier::sAnimSpec& a :
         soldier::DemoStates(soldier::CastWeapons(Slurp(fs::path(argv[2]).parent_path() / (source + ".dat")))))
      shared.insert(a.state);
  for (const char* view : {"Tps", "Fps"}) {
    const fs::path out = root / "CA" / "Casts" / cast / view;
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out, ec);
    const std::string folder = "CA\\Casts\\" + source + "\\" + view;
    auto anims = soldier::DemoStates(weapons);
    for (soldier::sAnimSpec& a : anims)
      if (source != cast && !shared.count(a.state)) a.ownFolder = "CA\\Casts\\" + cast + "\\" + view;
    if (!soldier::WriteView(out.string(), folder, source == cast, std::string(view) == "Fps", cast, anims)) {
      std::fprintf(stderr, "ravx_soldier: cannot write %s\n", out.string().c_str());
      return 1;
    }
    const std::string lib = Slurp(out / "anim.lib");
    const auto missing = soldier::MissingStates(lib, weapons);
    for (const std::string& m : missing) std::fprintf(stderr, "ravx_soldier: %s %s lacks %s\n", cast.c_str(), view, m.c_str());
    if (!missing.empty() || !FilesPresent(root, lib)) return 1;
  }
  return 0;
}
