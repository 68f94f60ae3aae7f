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

#include "cli/shown.h"
#include "cli/options.h"
#include "pc/pc.h"
#include "pc/safefile.h"
#include "tools/bankcmd.h"
#include "tools/banktext.h"

namespace {

enum { OPT_BANK, OPT_FORMAT, OPT_DRYRUN };

// The commands' options, which may stand anywhere on the line: --bank for
// import, export and list, --format for export.
const cli::Program PROGRAM{
    .name = "vordane-bank",
    .usage = "Usage: vordane-bank import [--bank FILE] [--dry-run] FILE...\n"
             "       vordane-bank export [--bank FILE] --format sbi|ibk OUT\n"
             "       vordane-bank list [--bank FILE]\n"
             "       vordane-bank text TEXT OUT\n",
    .about = "The editor's instrument bank (VORDANE.DAT, where the editor finds it, or\n"
             "the bank FILE) and instrument files.\n"
             "\n"
             "  import   adds every instrument of SBI, SB, S3I, IBK, BNK and OP2 files,\n"
             "           and those register logs (.vgm, .vgz, .dro, .imf) key on, in\n"
             "           name order, a name the bank has already getting ~2, ~3 ...; one\n"
             "           line a file. Exit status 1 when a file was refused or the bank\n"
             "           was full.\n"
             "  export   writes the bank as a folder OUT of .sbi files, or as OUT.ibk,\n"
             "           OUT-2.ibk ... of 128 instruments each\n"
             "  list     number, name and the 11 record bytes of each instrument\n"
             "  text     makes the bank file OUT from the instrument list TEXT (one a\n"
             "           line: a name and 11 bytes in hex)\n",
    .options = {
        {OPT_BANK, "bank", 0, "FILE",
         "import, export, list: the bank to work on (default\nthe editor's own)"},
        {OPT_FORMAT, "format", 0, "sbi|ibk", "export: a folder of .sbi files, or .ibk files"},
        {OPT_DRYRUN, "dry-run", 0, nullptr, "import: list what would be added, write nothing"},
    },
    .help_letter = 'h',
};

int bad(const std::string& why) { return cli::fail(PROGRAM, why); }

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
    std::fprintf(stderr, "vordane-bank: cannot read %s: %s\n", cli::shown(in).c_str(), why.c_str());
    return 1;
  }
  auto held = std::make_unique<BankText>();  // 31 KB: off the stack
  BankText& b = *held;
  if (!banktext(data, b)) {
    std::fprintf(stderr, "vordane-bank: %s:%zu: %s\n", cli::shown(in).c_str(), b.line, cli::shown(b.error).c_str());
    return 1;
  }
  if (!safefile_put(out, b.file, b.size, &error)) {
    std::fprintf(stderr, "vordane-bank: cannot write %s: %s\n", cli::shown(out).c_str(), std::strerror(error));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string bank, format;
  bool have_bank = false, have_format = false, dryrun = false;
  for (const cli::Item& it : cli::parse(PROGRAM, argc, argv)) {
    if (it.id == cli::OPERAND) {
      args.push_back(it.value);
    } else if (it.id == OPT_BANK) {
      if (it.value.empty()) return bad("--bank needs a file name");
      bank = it.value;
      have_bank = true;
    } else if (it.id == OPT_FORMAT) {
      if (it.value != "sbi" && it.value != "ibk")
        return bad("--format takes sbi or ibk, not '" + it.value + "'");
      format = it.value;
      have_format = true;
    } else if (it.id == OPT_DRYRUN) {
      dryrun = true;
    } else {
      return cli::finish(PROGRAM, it);
    }
  }
  if (args.empty()) return bad("a command, please");
  std::string command = args[0];
  args.erase(args.begin());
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
    if (!have_format) return bad("export takes --format sbi or --format ibk");
    if (args.size() != 1 || args[0].empty()) return bad("export takes one output name");
    return bank_export(bank, format, args[0]);
  }
  if (command == "list") {
    if (!args.empty()) return bad("list takes no files");
    return bank_list(bank);
  }
  return bad("unknown command '" + command + "'");
}
