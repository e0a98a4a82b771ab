/*
 * Forks and execs a program with its three standard streams on pipes, writes all the input first,
 * then polls both outputs until they close or time runs out. Only then is the child reaped and its
 * wait status turned into an exit status or a signal. One deadline, counted from before the fork,
 * governs both the reading and the reaping.
 */
#include "proceso.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace apoyo {
namespace {

// Close-on-exec drops the child's spare pipe ends; the dup2 copies lack the flag and survive.
// Without it the child would hold the write end of its own input and never read its end.
void tubo(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
}

}  // namespace

resultado ejecutar(const std::string& programa, const opciones& o) {
  int in[2], out[2], err[2];
  tubo(in);
  tubo(out);
  tubo(err);
  auto inicio = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::strerror(errno));
  if (pid == 0) {
    ::dup2(in[0], 0);
    if (o.sin_salida) ::close(1);
    else ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (!o.directorio.empty() && ::chdir(o.directorio.c_str()) != 0) ::_exit(126);
    ::execl(programa.c_str(), programa.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The programs read at most a few numbers; a small input fits the pipe.
  ::signal(SIGPIPE, SIG_IGN);
  std::size_t escrito = 0;
  while (escrito < o.entrada.size()) {
    ssize_t n = ::write(in[1], o.entrada.data() + escrito, o.entrada.size() - escrito);
    // With SIGPIPE ignored, a child that has stopped reading shows up here as a failed write, and
    // the rest of the input is dropped.
    if (n <= 0) break;
    escrito += static_cast<std::size_t>(n);
  }
  ::close(in[1]);

  resultado r;
  auto limite = inicio + o.limite;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* destino[2] = {&r.salida, &r.errores};
  int abiertos = 2;
  bool matado = false;
  while (abiertos > 0) {
    auto queda = std::chrono::duration_cast<std::chrono::milliseconds>(
        limite - std::chrono::steady_clock::now());
    if (queda.count() <= 0) {
      if (matado) break;
      ::kill(pid, SIGKILL);  // closes its pipes; what it wrote stays readable
      matado = true;
      // Five more seconds to drain the pipes, in case another process still holds them open.
      limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      continue;
    }
    int n = ::poll(fds, 2, static_cast<int>(queda.count()));
    if (n < 0 && errno == EINTR) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up can arrive with bytes still unread, so a stream is closed only once read returns
      // no more.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t m = ::read(fds[i].fd, buf, sizeof buf);
      if (m > 0) {
        destino[i]->append(buf, static_cast<std::size_t>(m));
      } else {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so a closed stream is no longer watched.
        fds[i].fd = -1;
        --abiertos;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int estado = 0;
  if (!matado) {
    // Its output has closed; it has ended or is about to, unless it closed
    // them itself. Give it until the limit, then kill it.
    for (;;) {
      pid_t w = ::waitpid(pid, &estado, WNOHANG);
      if (w == pid) break;
      if (std::chrono::steady_clock::now() >= limite) {
        ::kill(pid, SIGKILL);
        matado = true;
        ::waitpid(pid, &estado, 0);
        break;
      }
      ::usleep(2000);
    }
  } else {
    ::waitpid(pid, &estado, 0);
  }
  r.duracion = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - inicio);
  if (WIFEXITED(estado)) {
    r.estado = WEXITSTATUS(estado);
    r.termino = !matado;
  } else if (WIFSIGNALED(estado)) {
    r.senal = WTERMSIG(estado);
    r.termino = !matado;
  }
  return r;
}

// "a\n\nb" gives "a", "", "b"; "a\n" gives just "a", and empty text gives no lines.
std::vector<std::string> lineas(const std::string& texto) {
  std::vector<std::string> v;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t j = texto.find('\n', i);
    if (j == std::string::npos) {
      v.push_back(texto.substr(i));
      break;
    }
    v.push_back(texto.substr(i, j - i));
    i = j + 1;
  }
  return v;
}

}  // namespace apoyo
