// The whole-file reader: a regular file whole or its first bytes, and the
// refusals, each with its reason; a FIFO never holds the caller.
#include "pc/readfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct ReadFile : ::testing::Test {
  std::string dir;
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "readfile_XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir = name + "/";
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
    return dir + name;
  }
};

TEST_F(ReadFile, RegularFileWholeOrItsFirstBytes) {
  std::string path = put("six", "abcdef");
  std::string data;
  ReadResult r;
  ASSERT_TRUE(readfile(path, &data, &r));
  EXPECT_EQ(data, "abcdef");
  EXPECT_EQ(r.size, 6u);
  EXPECT_EQ(r.failure, READ_OK);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(readfile(path, &bytes, &r, {.first = 3}));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
  EXPECT_EQ(r.size, 6u) << "the file's size all the same";
  ASSERT_TRUE(readfile(path, &data, &r, {.first = 100, .end = ReadEnd::END}));
  EXPECT_EQ(data, "abcdef") << "fewer bytes than asked for";

  ASSERT_TRUE(readfile(put("empty", ""), &data, &r));
  EXPECT_EQ(data, "");
  EXPECT_EQ(r.size, 0u);
}

TEST_F(ReadFile, LargerThanTheLimit) {
  std::string path = put("six", "abcdef");
  std::string data;
  ReadResult r;
  EXPECT_TRUE(readfile(path, &data, &r, {.limit = 6})) << "as large as the limit";
  for (ReadEnd end : {ReadEnd::SIZE, ReadEnd::SIZE_WHOLE, ReadEnd::END}) {
    EXPECT_FALSE(readfile(path, &data, &r, {.limit = 5, .end = end}));
    EXPECT_EQ(r.failure, READ_TOO_LARGE);
    EXPECT_EQ(r.error, EFBIG);
    EXPECT_EQ(readfile_why(r), "too large (6 bytes)");
  }
}

TEST_F(ReadFile, RefusesWhatIsNoRegularFile) {
  std::string data;
  ReadResult r;
  EXPECT_FALSE(readfile(dir, &data, &r));
  EXPECT_EQ(r.failure, READ_DIRECTORY);
  EXPECT_EQ(r.error, EISDIR);
  EXPECT_EQ(readfile_why(r), "is a directory");

  EXPECT_FALSE(readfile(dir + "missing", &data, &r));
  EXPECT_EQ(r.failure, READ_OPEN);
  EXPECT_EQ(r.error, ENOENT);
  EXPECT_EQ(readfile_why(r), "No such file or directory");

  // No writer: refused at once, not waited on.
  std::string fifo = dir + "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(readfile(fifo, &data, &r));
  EXPECT_EQ(r.failure, READ_NOT_REGULAR);
  EXPECT_EQ(r.error, EINVAL);
  EXPECT_EQ(readfile_why(r), "not a regular file");
}

TEST_F(ReadFile, StreamsAreReadToTheirEnd) {
  std::string fifo = dir + "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    for (int i = 0; i < 3; i++) {
      std::string line = "line " + std::to_string(i) + "\n";
      if (write(fd, line.data(), line.size()) != ssize_t(line.size())) break;
    }
    close(fd);
  });
  std::string data;
  ReadResult r;
  EXPECT_TRUE(readfile(fifo, &data, &r, {.streams = true}));
  // A writer still waiting for a reader (the read failed) is let go.
  int release = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  if (release >= 0) close(release);
  EXPECT_EQ(data, "line 0\nline 1\nline 2\n");

  EXPECT_FALSE(readfile(dir, &data, &r, {.streams = true}));
  EXPECT_EQ(r.failure, READ_DIRECTORY) << "a directory is no stream";
}

}  // namespace
