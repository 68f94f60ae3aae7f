// The starter bank's text form: one instrument a line, a name of up to 8
// characters and its 11 bytes in hex, '#' starting a comment. banktext
// turns it into the bytes of a bank file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr unsigned BANK_MAX = 1666;
inline constexpr size_t BANK_RECORD = 19;

struct BankText {
  uint8_t file[2 + BANK_MAX * BANK_RECORD];  // the bank file: NOIS, then the records
  size_t size;                               // bytes of file in use
  unsigned NOIS;
  size_t line;          // where parsing stopped with an error
  std::string error;    // empty when the text was good
};

// Parses text into b.file. The bank must hold 1..1666 records sorted by
// name, byte by byte, with no name twice: the editor keeps it that way,
// and the browser needs at least one record.
bool banktext(const std::string& text, BankText& b);
