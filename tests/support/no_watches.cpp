// A library preloaded into the program by the tests and the benchmarks (never part of the
// product): the kernel's reports of directory changes are unavailable, as for a process that
// has used up its limit of them, so the run must keep its directory listings true without.
#include <cerrno>
#include <cstdint>

extern "C" {

int inotify_init(void) {
  errno = EMFILE;
  return -1;
}

int inotify_init1(int) {
  errno = EMFILE;
  return -1;
}

int inotify_add_watch(int, const char*, std::uint32_t) {
  errno = EMFILE;
  return -1;
}

}  // extern "C"
