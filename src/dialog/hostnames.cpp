// Maps the upper-case names of the command line onto this file system: the backslash is the
// folder mark, and a component that does not exist as written matches one in another case.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "dialog/dialog.h"
#include "output/text.h"

namespace fs = std::filesystem;

namespace {
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerCase(a[i]) != LowerCase(b[i])) return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// The component as it stands on disk: as written if it exists, else the first match in
// another case in byte order (so the choice is the same every time), else as written with
// `found` false.
std::string MatchComponent(const std::string& folder, const std::string& component, bool& found) {
  found = true;
  std::string joined = folder.empty() ? component : folder + component;
  if (component == "." || component == ".." || Exists(joined)) return component;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? "." : folder, ec);
  std::string best;
  found = false;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (SameIgnoringCase(name, component) && (!found || name < best)) {
      best = name;
      found = true;
    }
  }
  return found ? best : component;
}
}  // namespace

bool HostPath(const std::string& name, std::string& path) {
  if (name.find('/') != std::string::npos) return false;  // a slash can only come from switch text
  std::string folder;
  size_t pos = 0;
  if (!name.empty() && name[0] == '\\') {
    folder = "/";
    pos = 1;
  }
  // Below a folder that is not there nothing can be found: the rest is taken as written, which
  // also keeps a name of thousands of components from being looked up piece by piece.
  bool present = true;
  while (true) {
    size_t mark = name.find('\\', pos);
    std::string component = name.substr(pos, mark == std::string::npos ? std::string::npos : mark - pos);
    if (mark == std::string::npos) {
      path = folder + (present ? MatchComponent(folder, component, present) : component);
      return true;
    }
    if (!component.empty()) folder += (present ? MatchComponent(folder, component, present) : component) + "/";
    pos = mark + 1;
  }
}
