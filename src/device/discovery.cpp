/*
 * Chooses the directories to search for the dumper's volume and puts into words why a candidate
 * there fails. mount_roots collects the environment, and mount_roots_for decides from its
 * arguments alone. volume_problem retries the access step by step: it looks for the identity file,
 * opens it, and read_problem then tries a lock, a cached read and an uncached open. The first step
 * that fails supplies the text.
 */
#include "discovery.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "usb.h"

namespace {
constexpr char kIdentityFile[] = "V-DRIVER.DMP";

std::string with_slash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool is_directory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// $USER, or the name of the account the program runs under when it is unset.
std::string user_name() {
  const char* env = getenv("USER");
  if (env && *env) return env;
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_name ? pw->pw_name : "";
}

std::string with_cause(const std::string& reason, int error) { return reason + " (" + strerror(error) + ")"; }

// Why an identity file that exists and opens could not be read: checked from the plainest cause up.
std::string read_problem(const std::string& file, int fd) {
  // The lock belongs to the open file, so the close in volume_problem releases it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return "V-DRIVER.DMP is in use by another program";
  char byte;
  ssize_t n = pread(fd, &byte, 1, off_t(kIdentityOffset));
  if (n < 0) return with_cause("reading V-DRIVER.DMP fails", errno);
  // pread returns 0 at or past the end of a file, so one byte is enough to tell.
  if (n == 0) return "V-DRIVER.DMP ends before its identity block";
#ifdef O_DIRECT
  // Cached reads work, so what failed is the uncached one the device needs.
  int direct = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_DIRECT);
  if (direct < 0) return with_cause("the volume refuses uncached reads (O_DIRECT)", errno);
  close(direct);
#else
  (void)file;
#endif
  return "its identity block could not be read";
}
}  // namespace

std::vector<std::string> mount_roots_for(const char* env_root, bool have_volumes, const std::string& user) {
  // A variable set to an empty text counts as unset.
  if (env_root && *env_root) return {with_slash(env_root)};
  if (have_volumes) return {"/Volumes/"};
  std::vector<std::string> roots;
  if (!user.empty()) {
    roots.push_back("/run/media/" + user + "/");
    roots.push_back("/media/" + user + "/");
  }
  roots.push_back("/media/");
  return roots;
}

std::vector<std::string> mount_roots() {
  return mount_roots_for(getenv("Z64_MOUNT_ROOT"), is_directory("/Volumes/"), user_name());
}

std::string volume_problem(const std::string& root, const std::string& volume, const std::string& name) {
  const std::string file = volume + "/" + kIdentityFile;
  struct stat st;
  if (stat(file.c_str(), &st) != 0) {
    if (errno == EACCES) return volume + ": " + with_cause("no permission to open the volume", errno);
    const std::string full = root + name;
    // For the entry DUMPER under /media/, volume is /media/DUM and full is /media/DUMPER. A
    // three-character name makes them equal, and there is nothing more to explain.
    if (full != volume && stat((full + "/" + kIdentityFile).c_str(), &st) == 0)
      return full + ": the name is longer than three characters; the dumper's volume is looked for under " +
             volume;
    return "";
  }
  // O_NONBLOCK keeps the open from waiting should the name belong to a pipe.
  int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, since building the strings below may change errno.
    const int error = errno;
    const bool denied = error == EACCES || error == EPERM;
    return volume + ": " + with_cause(denied ? "no permission to read V-DRIVER.DMP" : "V-DRIVER.DMP cannot be opened", error);
  }
  std::string why = read_problem(file, fd);
  close(fd);
  return volume + ": " + why;
}
