// A job's verdict: the one line that ends it, after its result line, and how it reads. The window
// colours the line by its level (green, amber, red); z64cli prints it as it is.
#pragma once
#include <cstdint>

enum JobVerdictLevel : int32_t {
  kVerdictGood = 0,        // the job's product is proven right
  kVerdictUnverified = 1,  // nothing shows it wrong, but a check could not be made
  kVerdictBad = 2,         // it is wrong: do it again
};
