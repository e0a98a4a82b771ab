/*
 * Repeats write until the text is used up, and moves a newly opened low descriptor above 2 by
 * duplicating it.
 */
#include "descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace rt {

int escribir_todo(int fd, std::string_view texto) noexcept {
  while (!texto.empty()) {
    ssize_t n = ::write(fd, texto.data(), texto.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    texto.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int abrir(const char* ruta, int flags) noexcept {
  const int fd = ::open(ruta, flags | O_CLOEXEC);
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int arriba = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  ::close(fd);
  // close may change errno, so the cause of a failed duplication is put back.
  errno = error;
  return arriba;
}

}  // namespace rt
