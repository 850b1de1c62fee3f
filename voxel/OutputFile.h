#ifndef KESTRUM_VOXEL_OUTPUTFILE_H
#define KESTRUM_VOXEL_OUTPUTFILE_H

#include <sys/types.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

// A binary output stream on a file descriptor. Unlike std::ofstream it can
// create its file exclusively, so that an existing file (or a symbolic link
// planted under the name) is never truncated, and its close reports failure.
class OutputFile : public std::ostream {
 public:
  // Opens path for writing; with exclusive the file must not exist yet.
  // Returns null and sets *error to the errno value when that fails.
  static std::unique_ptr<OutputFile> create(const std::string& path, bool exclusive,
                                            int* error = nullptr);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Flushes and closes the file; sets the failure state when a write or the
  // close itself failed. Closing twice does nothing more.
  void close();
  bool is_open() const { return buffer_.fd >= 0; }
  // Closes the file and, when this object created it (exclusively) and the
  // name still leads to it, removes it, so that an incomplete file is not
  // taken for a result. Also after close; a file opened without exclusive
  // (a device, a file of the caller's) is only closed.
  void discard();

 private:
  class Buffer : public std::streambuf {
   public:
    int fd = -1;
    bool failed = false;
    char data[1 << 16];
    Buffer() { setp(data, data + sizeof data); }
    bool drain();

   protected:
    int_type overflow(int_type c) override;
    int sync() override { return drain() ? 0 : -1; }
    std::streamsize xsputn(const char* s, std::streamsize n) override;
  };

  OutputFile(int fd, const std::string& path, bool created);
  Buffer buffer_;
  std::string path_;
  bool created_ = false;
  // The identity of the created file, to tell it from whatever may have
  // been put under its name since.
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

#endif
