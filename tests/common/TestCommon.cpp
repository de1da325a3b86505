/*
 * Gives tests surroundings of their own and helpers for the files in them. The temporary folder,
 * the environment override and the message box recorder each save what they replace when made and
 * put it back when destroyed, so nested ones must end in reverse order. StageGame builds on the
 * folder and the file writer to lay out a runnable copy of the game, whose output the readers then
 * pick up, whole or line by line.
 */
#include "tests/common/TestCommon.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {

cTempDir::cTempDir() {
  previous = std::filesystem::current_path().string();
  std::string tmpl = (std::filesystem::temp_directory_path() / "ravx-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place. Without a folder the test would work in
  // whatever folder is current, so the run stops.
  if (!mkdtemp(tmpl.data())) std::abort();
  path = tmpl;
  std::filesystem::current_path(path);
}

cTempDir::~cTempDir() {
  std::error_code ec;
  // The folder is left before it is removed. The error_code forms keep a failure from throwing out
  // of the destructor.
  std::filesystem::current_path(previous, ec);
  std::filesystem::remove_all(path, ec);
}

cEnvOverride::cEnvOverride(const char* variable, const std::string& value) : name(variable) {
  const char* old = std::getenv(variable);
  had = old != nullptr;
  // Copied before Set, because setenv may invalidate the pointer getenv returned. The flag tells a
  // variable that was unset from one that was empty.
  if (had) previous = old;
  Set(value);
}

cEnvOverride::~cEnvOverride() {
  if (had)
    setenv(name.c_str(), previous.c_str(), 1);
  else
    unsetenv(name.c_str());
}

void cEnvOverride::Set(const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }

std::string ReadFile(const std::string& path) {
  // A missing file reads as "", the same as an empty one, so callers can poll for a file that is
  // not there yet.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> cFileTail::NewLines() {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  if (!in) return lines;
  in.seekg(0, std::ios::end);
  const long long size = in.tellg();
  // A file that shrank was started over.
  if (size < offset) offset = 0;
  if (size == offset) return lines;
  std::string added(size_t(size - offset), '\0');
  in.seekg(offset);
  in.read(added.data(), std::streamsize(added.size()));
  // Keeps only the bytes really read, in case the file shrank after its size was taken.
  added.resize(size_t(in.gcount()));
  size_t begin = 0;
  for (size_t end = added.find('\n'); end != std::string::npos; end = added.find('\n', begin)) {
    lines.push_back(added.substr(begin, end - begin));
    begin = end + 1;
  }
  // Moves past whole lines only. With "ab\ncd" read from offset 0, "ab" is returned and the offset
  // becomes 3, so "cd" is read again once its line end has arrived.
  offset += (long long)begin;
  return lines;
}

int CountInFile(const std::string& path, const std::string& part) {
  const std::string text = ReadFile(path);
  int n = 0;
  // Searching on from at + 1 counts overlapping matches too: "aa" stands twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
}

void StageGame(const cTempDir& dir, const std::string& runFolder, const std::string& autoexec,
               const std::vector<std::string>& displayValues) {
  namespace fs = std::filesystem;
  for (const char* name : {"Ravx", "Ai.so", "Language.cod", "Game.Cod", "logo.avi", "lang.txt"})
    fs::copy_file(fs::path(runFolder) / name, dir.File(name));
  // The loose folders (menus, particles, settings) as the build lays them out; the profiles are the player's own,
  // so a run starts with none, in an empty folder as a fresh build has.
  for (const auto& entry : fs::directory_iterator(runFolder))
    if (entry.is_directory() && entry.path().filename() != "profiles")
      fs::copy(entry.path(), dir.File(entry.path().filename().string()), fs::copy_options::recursive);
  fs::create_directories(dir.File("profiles"));
  // Written after the folders are copied: the copy does not overwrite, so it would fail on a file
  // already there.
  WriteFile(dir.File("Autoexec/Autoexec.cfg"), autoexec);
  std::string registry;
  // "Width=dword:640" becomes a line ending in "D3D_Width=dword:640".
  for (const auto& value : displayValues) registry += "SOFTWARE\\Morvane\\ravxgame\\D3D_" + value + "\n";
  WriteFile(dir.File("registry.txt"), registry);
}

cBoxRecorder::cBoxRecorder(int answer) {
  // The hook holds this object's address, so the recorder must stay where it was made.
  previous = platform::SetMessageBoxHook([this, answer](HWND, const std::string& text, const std::string& caption,
                                                        UINT type) {
    boxes.push_back({text, caption, type});
    return answer;
  });
}

// The old hook is back before the boxes are destroyed, so no later message box reaches a dead
// recorder.
cBoxRecorder::~cBoxRecorder() { platform::SetMessageBoxHook(previous); }

}  // namespace test
