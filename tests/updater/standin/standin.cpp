// A tiny release stand-in for the self-update tests: started by the restart script, it writes
// "<its own path>.started" holding its path, and ends. The marker appears whole (written aside,
// then renamed), so a test that sees it can read it at once.
#include <unistd.h>

#include <climits>
#include <cstdio>

int main() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';
  char marker[PATH_MAX + 16];
  std::snprintf(marker, sizeof marker, "%s.started", self);
  char part[PATH_MAX + 24];
  std::snprintf(part, sizeof part, "%s.part", marker);
  FILE* f = std::fopen(part, "w");
  if (!f) return 1;
  std::fputs(self, f);
  if (std::fclose(f) != 0) return 1;
  return std::rename(part, marker) == 0 ? 0 : 1;
}
