// What the safe writer does with what stands under the name: a link is
// followed, a device or FIFO is written in place, other non-files are
// refused, a replaced file keeps its mode. Device nodes are made in a
// folder of the test's own, never on a system path.
#include "pc/safefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Safe : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    char temp[] = "/tmp/vordane-safefile-XXXXXX";
    ASSERT_NE(mkdtemp(temp), nullptr);
    dir = temp;
  }
  void TearDown() override { fs::remove_all(dir); }
  bool put(const fs::path& p, const std::string& bytes, int* error) {
    return safefile_put(p.string(), bytes.data(), bytes.size(), error, false);
  }
};

TEST_F(Safe, LinksAreFollowedAndStayLinks) {
  std::ofstream(dir / "target") << "old";
  fs::create_symlink("target", dir / "link");
  fs::create_symlink("missing", dir / "dangling");
  int error = 0;
  ASSERT_TRUE(put(dir / "link", "new", &error));
  ASSERT_TRUE(put(dir / "dangling", "made", &error));
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(slurp(dir / "target"), "new");
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
  EXPECT_EQ(slurp(dir / "missing"), "made");
}

TEST_F(Safe, ReplacedFileKeepsItsMode) {
  std::ofstream(dir / "song") << "old";
  chmod((dir / "song").c_str(), 0640);
  int error = 0;
  ASSERT_TRUE(put(dir / "song", "new", &error));
  struct stat st;
  ASSERT_EQ(stat((dir / "song").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(slurp(dir / "song"), "new");
}

TEST_F(Safe, DevicesAndFifosAreWrittenInPlaceOtherNodesRefused) {
  // A FIFO nobody reads is refused at once instead of waited on.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  int error = 0;
  EXPECT_FALSE(put(dir / "fifo", "x", &error));
  EXPECT_EQ(error, ENXIO);
  std::string got;
  std::thread reader([&] { got = slurp(dir / "fifo"); });
  // The reader may not have opened its end yet: the writer is refused until
  // it has.
  for (int i = 0; i < 500 && !put(dir / "fifo", "through", &error); i++) usleep(2000);
  reader.join();
  EXPECT_EQ(got, "through");
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));

  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock = (dir / "sock").string();
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_FALSE(put(dir / "sock", "x", &error));
  EXPECT_TRUE(fs::is_socket(dir / "sock"));
  close(s);

  fs::create_directory(dir / "folder");
  EXPECT_FALSE(put(dir / "folder", "x", &error));
  EXPECT_EQ(error, EISDIR);

  // A null device of the test's own, through a link as F10 would meet it.
  if (mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here (needs root): " << std::strerror(errno);
  fs::create_symlink("null", dir / "tonull");
  EXPECT_TRUE(put(dir / "null", "gone", &error));
  EXPECT_TRUE(put(dir / "tonull", "gone", &error));
  EXPECT_TRUE(fs::is_character_file(dir / "null"));
  EXPECT_TRUE(fs::is_symlink(dir / "tonull"));
}

}  // namespace
