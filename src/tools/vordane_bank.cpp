// vordane-bank: the instrument bank from the command line.
//   import [--bank FILE] [--dry-run] FILE... SBI, SB, IBK, BNK, OP2 files and logs in
//   export [--bank FILE] --format sbi|ibk OUT
//   list [--bank FILE]
//   text TEXT OUT                            a bank file from its text form
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/safefile.h"
#include "tools/bankcmd.h"
#include "tools/banktext.h"

namespace {

const char USAGE[] =
    "Usage: vordane-bank import [--bank FILE] [--dry-run] FILE...\n"
    "       vordane-bank export [--bank FILE] --format sbi|ibk OUT\n"
    "       vordane-bank list [--bank FILE]\n"
    "       vordane-bank text TEXT OUT\n";

const char HELP[] =
    "Usage: vordane-bank import [--bank FILE] [--dry-run] FILE...\n"
    "       vordane-bank export [--bank FILE] --format sbi|ibk OUT\n"
    "       vordane-bank list [--bank FILE]\n"
    "       vordane-bank text TEXT OUT\n"
    "\n"
    "The editor's instrument bank (VORDANE.DAT, where the editor finds it, or\n"
    "the bank FILE) and instrument files.\n"
    "\n"
    "  import   adds every instrument of SBI, SB, S3I, IBK, BNK and OP2 files,\n"
    "           and those register logs (.vgm, .vgz, .dro, .imf) key on, in\n"
    "           name order, a name the bank has already getting ~2, ~3 ...; one\n"
    "           line a file. Exit status 1 when a file was refused or the bank\n"
    "           was full. --dry-run lists them and writes nothing.\n"
    "  export   writes the bank as a folder OUT of .sbi files, or as OUT.ibk,\n"
    "           OUT-2.ibk ... of 128 instruments each\n"
    "  list     number, name and the 11 record bytes of each instrument\n"
    "  text     makes the bank file OUT from the instrument list TEXT (one a\n"
    "           line: a name and 11 bytes in hex)\n"
    "\n"
    "  --help, --version\n";

int bad(const std::string& why) {
  std::fprintf(stderr, "vordane-bank: %s\n%s", why.c_str(), USAGE);
  return 2;
}

void nowait(void*, PcWait) {}

// The editor's bank: the same file, found the same way.
std::string editor_bank() {
  auto pc = std::make_unique<Pc>();
  pc_init(*pc, CARD_NONE, PcHost{nowait, pc.get()});
  return pc_dos_program_dir(*pc) + "VORDANE.DAT";
}

int text(const std::string& in, const std::string& out) {
  std::string data, why;
  int error;
  if (!read_whole(in, 1 << 20, data, &why, &error)) {
    std::fprintf(stderr, "vordane-bank: cannot read %s: %s\n", in.c_str(), why.c_str());
    return 1;
  }
  auto held = std::make_unique<BankText>();  // 31 KB: off the stack
  BankText& b = *held;
  if (!banktext(data, b)) {
    std::fprintf(stderr, "vordane-bank: %s:%zu: %s\n", in.c_str(), b.line, b.error.c_str());
    return 1;
  }
  if (!safefile_put(out, b.file, b.size, &error)) {
    std::fprintf(stderr, "vordane-bank: cannot write %s: %s\n", out.c_str(), std::strerror(error));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string bank, format;
  bool options = true, have_bank = false, have_format = false, dryrun = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (!options || a.size() < 2 || a[0] != '-') {
      args.push_back(a);
    } else if (a == "--") {
      options = false;
    } else if (a == "--help") {
      std::fputs(HELP, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("vordane-bank %s\n", VORDANE_VERSION);
      return 0;
    } else if (a == "--bank" || a == "--format") {
      if (i + 1 == argc) return bad("'" + a + "' needs a value");
      (a == "--bank" ? bank : format) = argv[++i];
      (a == "--bank" ? have_bank : have_format) = true;
    } else if (a == "--dry-run") {
      dryrun = true;
    } else if (a.rfind("--bank=", 0) == 0) {
      bank = a.substr(7);
      have_bank = true;
    } else if (a.rfind("--format=", 0) == 0) {
      format = a.substr(9);
      have_format = true;
    } else {
      return bad("unknown option '" + a + "'");
    }
  }
  if (args.empty()) return bad("a command, please");
  std::string command = args[0];
  args.erase(args.begin());
  if (have_bank && bank.empty()) return bad("an empty bank file name");
  if (have_format && command != "export") return bad("--format belongs to export");
  if (dryrun && command != "import") return bad("--dry-run belongs to import");
  if (have_bank && command == "text")
    return bad("text writes the bank file OUT; --bank belongs to the others");
  if (command == "text") {
    if (args.size() != 2) return bad("text takes a text file and an output file");
    return text(args[0], args[1]);
  }
  if (!have_bank) bank = editor_bank();
  if (command == "import") {
    if (args.empty()) return bad("import takes one or more instrument files");
    return bank_import(bank, args, dryrun);
  }
  if (command == "export") {
    if (format != "sbi" && format != "ibk") return bad("export takes --format sbi or --format ibk");
    if (args.size() != 1 || args[0].empty()) return bad("export takes one output name");
    return bank_export(bank, format, args[0]);
  }
  if (command == "list") {
    if (!args.empty()) return bad("list takes no files");
    return bank_list(bank);
  }
  return bad("unknown command '" + command + "'");
}
