// A tiny release stand-in for the self-update tests: started by the restart script, it writes
// "<its own path>.started" holding its path, and ends.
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
  FILE* f = std::fopen(marker, "w");
  if (!f) return 1;
  std::fputs(self, f);
  std::fclose(f);
  return 0;
}
