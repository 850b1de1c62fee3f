/*
 * Snapshots a directory for before-and-after comparisons and splits console text into lines.
 * directory_state reads each entry with lstat, so a link is recorded by its target text rather
 * than followed.
 */
#include "file_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "test_util.h"

std::map<std::string, EntryState> directory_state(const std::filesystem::path& dir) {
  std::map<std::string, EntryState> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string path = entry.path().string();
    struct stat info;
    // An entry that cannot be stat'ed, for instance one removed after it was listed, is left out
    // of the map.
    if (::lstat(path.c_str(), &info) != 0) continue;
    EntryState state{static_cast<int>(info.st_mode & S_IFMT), "", info.st_mtim};
    if (S_ISREG(info.st_mode)) {
      state.content = read_file(path);
    } else if (S_ISLNK(info.st_mode)) {
      state.content = std::filesystem::read_symlink(entry.path()).string();
    }
    entries[entry.path().filename().string()] = state;
  }
  return entries;
}

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}
