// Where the dump script lies: "mapper/n64.nut" beside the executable, as a build leaves it, or
// in the installed share directory, as `cmake --install` and the Debian package put it.
#pragma once
#include <QString>

// The first of the two places that holds the script; the one beside the executable when neither
// does, so a refusal names the place the user is told to put it.
QString default_script_path();
