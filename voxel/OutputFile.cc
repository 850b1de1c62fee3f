/*
 * Writes to a file through a raw POSIX descriptor and its own fixed buffer, behind a std::ostream.
 * Errors from write or close are kept and turned into failbit when the file is closed, and discard
 * closes the file and unlinks the path only when this object created the file and the path still
 * names it.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path, bool exclusive,
                                               int* error) {
  // Exclusive mode fails on an existing path; otherwise the file is truncated.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    if (error) *error = errno;
    return nullptr;
  }
  if (error) *error = 0;
  return std::unique_ptr<OutputFile>(new OutputFile(fd, path, exclusive));
}

OutputFile::OutputFile(int fd, const std::string& path, bool created)
    : std::ostream(nullptr), path_(path) {
  buffer_.fd = fd;
  rdbuf(&buffer_);
  struct stat info;
  // Device and inode are kept so that discard can recognise the same file later.
  if (created && ::fstat(fd, &info) == 0) {
    created_ = true;
    device_ = info.st_dev;
    inode_ = info.st_ino;
  }
}

OutputFile::~OutputFile() { close(); }

void OutputFile::close() {
  if (buffer_.fd < 0) return;
  bool ok = buffer_.drain();
  if (::close(buffer_.fd) != 0) ok = false;
  buffer_.fd = -1;
  if (!ok || buffer_.failed) setstate(std::ios::failbit);
}

void OutputFile::discard() {
  close();
  struct stat info;
  if (created_ && ::lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ &&
      info.st_ino == inode_) {
    ::unlink(path_.c_str());
  }
  created_ = false;
}

bool OutputFile::Buffer::drain() {
  const char* p = pbase();
  size_t left = static_cast<size_t>(pptr() - pbase());
  while (left > 0 && !failed) {
    ssize_t n = ::write(fd, p, left);
    // Interrupted writes are retried; any other failure, or a write of 0 bytes, sets failed for
    // good.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = true;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The buffer is reset even after a failure, so unsent bytes are dropped.
  setp(data, data + sizeof data);
  return !failed;
}

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c) {
  if (fd < 0 || !drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize OutputFile::Buffer::xsputn(const char* s, std::streamsize n) {
  if (fd < 0) return 0;
  std::streamsize done = 0;
  while (done < n) {
    std::streamsize room = epptr() - pptr();
    if (room == 0) {
      // On a failed drain the count copied so far is returned.
      if (!drain()) return done;
      continue;
    }
    std::streamsize chunk = n - done < room ? n - done : room;
    std::memcpy(pptr(), s + done, static_cast<size_t>(chunk));
    pbump(static_cast<int>(chunk));
    done += chunk;
  }
  return done;
}
