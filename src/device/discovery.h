// Where to look for the dumper's volume, and why a volume that looks like it cannot be used.
#pragma once
#include <string>
#include <vector>

// The directories searched, in order, each ending in "/": the one named by Z64_MOUNT_ROOT alone
// when it is set; otherwise "/Volumes/" where it exists; otherwise the roots under which Linux
// desktops mount removable volumes, /run/media/USER/, /media/USER/ and /media/.
std::vector<std::string> mount_roots();
// The same choice from its inputs: the variable's value (null when unset), whether "/Volumes/"
// is a directory, and the user's name (empty when unknown).
std::vector<std::string> mount_roots_for(const char* env_root, bool have_volumes, const std::string& user);

// Why the volume `volume` (the path discovery tried, the entry's three-character prefix) could
// not be read as the dumper, given the entry's full name: a text naming the cause, or "" when
// nothing there looks like the dumper's identity file.
std::string volume_problem(const std::string& root, const std::string& volume, const std::string& name);
