// A fresh program whose song file lies in a temporary folder of the test's
// own, removed afterwards; the CPU held by the test.
#pragma once

#include <cstdlib>
#include <string>

#include "../screen/fixture.h"

struct SongDir : Views {
  std::string dir;

  void SetUp() override {
    Views::SetUp();
    char temp[] = "/tmp/vordane-song-XXXXXX";
    ASSERT_NE(mkdtemp(temp), nullptr);
    dir = temp;
    pc_cpu_take(*pc);
    fresh();
  }
  void TearDown() override {
    pc_cpu_give(*pc);
    std::system(("rm -rf " + dir).c_str());
  }

  // A new program on the same PC, at its start-up state.
  void fresh() {
    v = newprogram(*pc);
    setupscreen(*v);
    v->musf = path();
  }

  std::string path() const { return dir + "/SONG.QRX"; }
};
