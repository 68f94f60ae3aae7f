// The commands of vordane-bank. Each prints its own lines and returns the
// exit status.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/bankstore.h"

// With `dry`, lists what would go in (names and records) and writes nothing.
int bank_import(const std::string& bank, const std::vector<std::string>& files, bool dry = false);
int bank_export(const std::string& bank, const std::string& format, const std::string& out);
int bank_list(const std::string& bank);

// Reads a whole regular file of at most `limit` bytes. False with the reason
// in *why; *error is the errno of a failed open (0 for the other reasons).
bool read_whole(const std::string& path, size_t limit, std::string& data, std::string* why, int* error);

// Reads the bank file for list and export: a bank whose count and size
// disagree is taken as the editor takes it, with a line that says so. Null
// (the line printed) when there is none to read.
std::unique_ptr<BankStore> read_bank(const std::string& bank);
