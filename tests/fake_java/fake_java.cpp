// A stand-in "java" that is a real executable (no script): answers -version with the version in
// ZARVI_FAKE_JAVA_VERSION (default 17) and, when ZARVI_FAKE_JAVA_CALLS names a file, appends one
// line to it per run.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main() {
  if (const char* calls = std::getenv("ZARVI_FAKE_JAVA_CALLS")) {
    int fd = ::open(calls, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      if (::write(fd, "run\n", 4) != 4) return 2;
      ::close(fd);
    }
  }
  const char* v = std::getenv("ZARVI_FAKE_JAVA_VERSION");
  std::fprintf(stderr, "openjdk version \"%s\" 2024-01-16\n", v ? v : "17.0.9");
  return 0;
}
