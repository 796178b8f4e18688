// The lines a cartridge library makes, as they read untranslated.
#pragma once
#include <string>
#include <vector>

#include "user_text.h"

inline std::vector<std::string> rendered(const std::vector<UserText>& lines) {
  std::vector<std::string> out;
  for (const UserText& line : lines) out.push_back(line.render());
  return out;
}
