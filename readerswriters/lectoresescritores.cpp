#include "lectoresescritores.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "consola.h"
#include "reloj.h"

namespace lectoresescritores {

tsemaforo::semaforo mutexlect{1, "mutexlect"};
tsemaforo::semaforo permiso{1, "permiso"};
tsemaforo::semaforo permisoimpresion{1, "permisoimpresion"};

std::int32_t numlect = 0;

lector* pl = nullptr;
escritor* pe = nullptr;

namespace {

constexpr const char* fichero = "FICHERO.txt";
constexpr std::size_t maximo_leido = 10;

[[noreturn]] void fallar(std::string_view quien, std::int32_t id, std::string_view que, int error) {
  std::string contexto(quien);
  contexto += ' ';
  contexto += std::to_string(id);
  contexto += ": no puede ";
  contexto += que;
  contexto += ' ';
  contexto += fichero;
  throw fallo_de_fichero(error, std::generic_category(), contexto);
}

// Called with nothing held: a failing report must not keep anything.
void avisar(const fallo_de_fichero& f) noexcept {
  try {
    std::string linea = "readerswriters: ";
    linea += f.what();
    linea += '\n';
    rt::escribir_todo(STDERR_FILENO, linea);
  } catch (...) {
  }
}

// Writes one worker line whole while permisoimpresion is held, and gives it
// back also when the console fails.
template <class Linea>
void imprimir(Linea&& linea) {
  permisoimpresion.wait();
  try {
    linea();
  } catch (...) {
    permisoimpresion.send();
    throw;
  }
  permisoimpresion.send();
}

// The characters of the file's first line before its line end, at most
// maximo_leido; an empty file has an empty first line. The file is closed
// when this returns or throws.
std::size_t leer_primera_linea(char* linea, std::int32_t id) {
  int fd = ::open(fichero, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fallar("Lector", id, "abrir", errno);
  std::size_t n = 0;
  while (n < maximo_leido) {
    ssize_t leidos = ::read(fd, linea + n, maximo_leido - n);
    if (leidos < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      fallar("Lector", id, "leer", error);
    }
    if (leidos == 0) break;
    auto cuantos = static_cast<std::size_t>(leidos);
    if (const void* fin = std::memchr(linea + n, '\n', cuantos)) {
      n = static_cast<std::size_t>(static_cast<const char*>(fin) - linea);
      break;
    }
    n += cuantos;
  }
  if (::close(fd) != 0) fallar("Lector", id, "cerrar", errno);
  return n;
}

// Empties the existing file (never creating it) and writes linea to it.
void reemplazar_contenido(std::string_view linea, std::int32_t id) {
  int fd = ::open(fichero, O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) fallar("Escritor", id, "abrir", errno);
  while (!linea.empty()) {
    ssize_t escritos = ::write(fd, linea.data(), linea.size());
    if (escritos < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      fallar("Escritor", id, "escribir", error);
    }
    linea.remove_prefix(static_cast<std::size_t>(escritos));
  }
  if (::close(fd) != 0) fallar("Escritor", id, "cerrar", errno);
}

// The reader's way out; the last one out lets the writers in.
void salir_de_lectura() {
  mutexlect.wait();
  if (--numlect == 0) permiso.send();
  mutexlect.send();
}

}  // namespace

void lector::ejecutar() {
  r1_.sembrar();
  for (;;) pasada();
}

void lector::pasada() {
  rt::pausar(r1_.sacar());
  mutexlect.wait();
  if (++numlect == 1) permiso.wait();  // the first reader in locks out the writers
  mutexlect.send();
  try {
    char linea[maximo_leido];
    std::size_t n = leer_primera_linea(linea, id_);
    imprimir([&] {
      rt::escribir("El Lector ");
      rt::escribir(id_);
      rt::escribir(" lee ");
      rt::escribir(std::string_view(linea, n));
      rt::nueva_linea();
    });
  } catch (const fallo_de_fichero& f) {
    salir_de_lectura();
    avisar(f);
    throw;
  } catch (...) {
    salir_de_lectura();
    throw;
  }
  salir_de_lectura();
}

void escritor::ejecutar() {
  r2_.sembrar();
  for (;;) pasada();
}

void escritor::pasada() {
  rt::pausar(r2_.sacar());
  permiso.wait();
  try {
    texto_ = rt::imagen(valores_.siguiente());
    reemplazar_contenido(texto_ + '\n', id_);
    // Printed while permiso is still held, so the file holds this value
    // when the line appears.
    imprimir([&] {
      rt::escribir("El Escritor ");
      rt::escribir(id_);
      rt::escribir(" escribe");
      rt::escribir(texto_);
      rt::nueva_linea();
    });
  } catch (const fallo_de_fichero& f) {
    permiso.send();
    avisar(f);
    throw;
  } catch (...) {
    permiso.send();
    throw;
  }
  permiso.send();
}

void iniciar(std::int32_t numlectores, std::int32_t numescritores) {
  for (std::int32_t id = 1; id <= numlectores; ++id) pl = rt::crear<lector>("pl", id);
  for (std::int32_t id = 1; id <= numescritores; ++id) pe = rt::crear<escritor>("pe", id);
}

}  // namespace lectoresescritores
