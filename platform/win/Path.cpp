/*
 * Turns a name in Windows spelling into the path of a file on a case-sensitive disk. ResolvePath
 * cleans the text with NormalizePath, then walks it component by component, reading a folder only
 * where the exact spelling is not there. No state is kept, so each call looks at the disk afresh.
 */
#include "platform/win/Path.h"

#include <dirent.h>
#include <sys/stat.h>

namespace platform {

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Finds the entry of folder `dir` whose name equals `name` without regard to case; empty when none does.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  // An empty `dir` is the start of a relative path, so the current folder is read. Of entries that
  // differ only in case, the first one readdir yields is taken.
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (EqualNoCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}
}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string NormalizePath(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return out;
}

std::string ResolvePath(std::string_view name) {
  const std::string norm = NormalizePath(name);
  if (norm.empty() || Exists(norm)) return norm;

  std::string done;  // resolved prefix, without trailing '/'
  size_t pos = 0;
  if (norm[0] == '/') {
    done = "";
    pos = 1;
  }
  // Once a component is missing, the rest is copied as written without touching the disk.
  bool missing = false;
  while (pos <= norm.size()) {
    size_t slash = norm.find('/', pos);
    if (slash == std::string::npos) slash = norm.size();
    std::string part = norm.substr(pos, slash - pos);
    const std::string base = (norm[0] == '/' && done.empty()) ? "/" : done;
    if (!part.empty() && part != "." && part != ".." && !missing) {
      // With "DATA/a.txt" and a folder "Data" on disk, the first round leaves `done` as "Data" and
      // the second looks for "Data/a.txt".
      const std::string exact = base.empty() ? part : (base == "/" ? "/" + part : base + "/" + part);
      if (!Exists(exact)) {
        std::string match = FindNoCase(base, part);
        if (match.empty())
          missing = true;
        else
          part = match;
      }
    }
    if (base.empty())
      done = part;
    else if (base == "/")
      done = "/" + part;
    else
      done = base + "/" + part;
    if (slash == norm.size()) break;
    pos = slash + 1;
  }
  if (norm.back() == '/' && (done.empty() || done.back() != '/')) done.push_back('/');
  return done;
}

}  // namespace platform
