#ifndef KESTRUM_TESTS_FILE_STATE_H
#define KESTRUM_TESTS_FILE_STATE_H

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// What a directory entry is, as lstat sees it: symbolic links are not
// followed, so a link that a run wrote through or replaced shows as changed.
struct EntryState {
  int type;             // the S_IFMT bits
  std::string content;  // regular files: the bytes; links: the target
  timespec mtime;
  bool operator==(const EntryState& o) const {
    return type == o.type && content == o.content && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

// Every entry of dir by name (the bytes of an entry that cannot be read stay
// empty; the check is then its type and time).
std::map<std::string, EntryState> directory_state(const std::filesystem::path& dir);

// The lines of a console text, without their line ends.
std::vector<std::string> text_lines(const std::string& text);

#endif
