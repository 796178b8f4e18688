// Reading a dump database a user adds: a No-Intro DAT in the clrmamepro text form or the Logiqx
// XML form. Only the roms' names, sizes and hashes are taken.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "n64_byte_order.h"

struct N64DatRom {
  std::string name;  // the file name without its extension
  uint32_t size = 0;
  uint32_t crc32 = 0;
  uint8_t md5[16] = {};
  uint8_t sha1[20] = {};  // all zero when the DAT gives none
  N64ByteOrder order = N64ByteOrder::kBigEndian;  // ".v64": byte-swapped, ".n64": word-swapped
};

struct N64Dat {
  std::string name;  // the header's, e.g. "Nintendo - Nintendo 64"
  std::string version;
  std::vector<N64DatRom> roms;  // the roms with an MD5; others cannot be matched and are left out
};

struct N64DatError {
  size_t line = 0;  // counted from 1
  std::string what;
};

// The DAT in text; nullopt, with the first fault and its line, when the text is not a DAT.
std::optional<N64Dat> n64_parse_dat(const std::string& text, N64DatError& error);

class N64DumpDatabase;

struct N64DatProblem {
  std::string path;
  N64DatError error;  // line 0: the file cannot be read
};

// The directory of the DATs a user adds: $XDG_DATA_HOME/z64aradad/dat, XDG_DATA_HOME defaulting
// to ~/.local/share; "" when neither is set.
std::string n64_user_dat_dir();

// Adds the DATs in the user's directory (its files, by name) and the extra files to the database;
// a DAT that cannot be read or is malformed is left out and reported.
std::vector<N64DatProblem> n64_add_user_dats(N64DumpDatabase& database, const std::vector<std::string>& extra);
