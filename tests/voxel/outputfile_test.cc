#include "OutputFile.h"

#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace {

// Bytes put one at a time and in blocks around the 64 KiB buffer: each one
// lands in the file, in order, also the one that meets a full buffer.
TEST(OutputFile, EveryByteAroundTheBufferBoundaryIsWritten) {
  struct Case {
    const char* name;
    size_t block;  // written in one call, then single bytes up to the total
    size_t total;
  };
  const Case cases[] = {
      {"a full buffer, then one byte", 65536, 65537},
      {"one byte short, then single bytes across", 65535, 65538},
      {"single bytes only", 0, 65536 * 2 + 3},
      {"two buffers and a byte", 131072, 131073},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected;
    for (size_t i = 0; i < c.total; i++) expected += static_cast<char>('a' + i % 23);
    auto file = OutputFile::create(dir.file("out"), false);
    ASSERT_NE(file, nullptr);
    file->write(expected.data(), static_cast<std::streamsize>(c.block));
    for (size_t i = c.block; i < c.total; i++) file->put(expected[i]);
    file->close();
    EXPECT_FALSE(file->fail());
    EXPECT_TRUE(read_file(dir.file("out")) == expected);
  }
}

}  // namespace
