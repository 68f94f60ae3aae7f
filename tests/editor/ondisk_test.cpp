// F10 over a song file that changed on disk since the editor read or wrote
// it asks first; its own saves do not.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fresh.h"

namespace {


std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct OnDisk : fresh::Editing {
  std::string dir, path;
  void SetUp() override {
    Editing::SetUp();
    char temp[] = "/tmp/vordane-ondisk-XXXXXX";
    ASSERT_NE(mkdtemp(temp), nullptr);
    dir = temp;
    path = dir + "/SONG.QRX";
    v->musf = path;
  }
  void TearDown() override {
    Editing::TearDown();
    std::system(("rm -rf " + dir).c_str());
  }
};

TEST_F(OnDisk, ChangedFileAsksBeforeItIsReplaced) {
  v->ord[0] = 0;
  loadfile(*v, *pc);  // no file yet: the stamp says so
  ASSERT_TRUE(savesong(*v)) << "the file is still missing: no question";
  std::string mine = slurp(path);
  ASSERT_TRUE(savesong(*v)) << "its own save: no question";
  std::ofstream(path, std::ios::binary) << "someone else's";
  queue({key_of_char('n')});
  EXPECT_FALSE(savesong(*v));
  EXPECT_EQ(slurp(path), "someone else's");
  queue({key_of_char('y')});
  EXPECT_TRUE(savesong(*v));
  EXPECT_TRUE(slurp(path) == mine);
  EXPECT_TRUE(savesong(*v)) << "saved over it: the file is this editor's again";
}

}  // namespace
