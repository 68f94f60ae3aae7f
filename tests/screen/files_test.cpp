#include <cstdlib>

#include "fixture.h"

TEST_F(Views, SongNameAndTitle) {
  struct Case {
    const char* arg;
    const char* musf;
    const char* title;
  } cases[] = {
      {"SONG", "SONG", "SONG    "},
      {"SONG.TXT", "SONG", "SONG    "},
      {"dir/sub/SONG.TXT", "dir/sub/SONG", "SONG    "},
      {"LONGERNAME", "LONGERNAME", "LONGERNA"},
      {"my.song.qrx", "my.song", "my.song "},
      {"dir.x/SONG", "dir.x/SONG", "SONG    "},
      {"../.hidden", "../.hidden", ".hidden "},
      {"dir/", "dir/", "        "},
  };
  for (const Case& c : cases) {
    titlefile(*v, "ABCDEFGHIJ");  // the field is blanked before each name
    titlefile(*v, c.arg);
    EXPECT_EQ(c.musf, v->musf) << c.arg;
    EXPECT_EQ(c.title, std::string(v->titlebar + 66, 8)) << c.arg;
    EXPECT_EQ("File: ", std::string(v->titlebar + 60, 6));
    EXPECT_EQ("      ", std::string(v->titlebar + 74, 6));
  }
}

TEST_F(Views, BankDirectory) {
  setenv("VORDANE_DIR", "/tmp/vordane-bank", 1);
  setupfiles(*v);
  unsetenv("VORDANE_DIR");
  EXPECT_EQ("/tmp/vordane-bank/", v->insf);
}
