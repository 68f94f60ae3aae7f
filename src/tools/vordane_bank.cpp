// vordane-bank TEXT OUT: makes a bank file from its text form.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tools/banktext.h"

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::puts("usage: vordane-bank TEXT OUT\n\nWrites the bank file OUT (VORDANE.DAT) from the instrument list TEXT.");
    return 0;
  }
  if (argc != 3) {
    std::fputs("usage: vordane-bank TEXT OUT\n", stderr);
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vordane-bank: cannot read %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto held = std::make_unique<BankText>();  // 31 KB: off the stack
  BankText& b = *held;
  if (!banktext(text.str(), b)) {
    std::fprintf(stderr, "vordane-bank: %s:%zu: %s\n", argv[1], b.line, b.error.c_str());
    return 1;
  }
  // Written beside the target and renamed, so a failure leaves OUT as it was.
  std::string tmp = std::string(argv[2]) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(b.file, 1, b.size, f) == b.size;
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "vordane-bank: cannot write %s: %s\n", argv[2], std::strerror(errno));
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
