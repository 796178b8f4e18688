// "--help" and "--version" as a program's first argument, answered alike by every program.
#pragma once
#include <cstdio>
#include <cstring>

#include "z64_version.h"

// Prints the usage text or "<program> (Z64 Aradad) <version>" on stdout when the first argument
// asks for it; true when it did, and the program then ends with status 0.
inline bool answer_standard_option(int argc, char** argv, const char* program, const char* usage) {
  if (argc < 2) return false;
  if (strcmp(argv[1], "--help") == 0) {
    fputs(usage, stdout);
    return true;
  }
  if (strcmp(argv[1], "--version") == 0) {
    printf("%s (Z64 Aradad) %s\n", program, Z64_VERSION);
    return true;
  }
  return false;
}
