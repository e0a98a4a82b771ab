#include "lectoresescritores.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "al_salir.h"
#include "consola.h"
#include "descriptor.h"
#include "productores_consumidores.h"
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

// Writes one worker line whole while permisoimpresion is held.
template <class Linea>
void imprimir(Linea&& linea) {
  permisoimpresion.wait();
  rt::al_salir soltar([] { permisoimpresion.send(); });  // also when the console fails
  linea();
}

// The characters of the file's first line before its line end, at most
// maximo_leido; an empty file has an empty first line. The file is closed
// before anything fails.
std::size_t leer_primera_linea(char* linea, std::int32_t id) {
  const int fd = rt::abrir(fichero, O_RDONLY);
  if (fd < 0) fallar("Lector", id, "abrir", errno);
  std::size_t n = 0;
  int error = 0;
  while (n < maximo_leido) {
    const ssize_t leidos = ::read(fd, linea + n, maximo_leido - n);
    if (leidos < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (leidos == 0) break;
    const auto cuantos = static_cast<std::size_t>(leidos);
    if (const void* fin = std::memchr(linea + n, '\n', cuantos)) {
      n = static_cast<std::size_t>(static_cast<const char*>(fin) - linea);
      break;
    }
    n += cuantos;
  }
  const int error_al_cerrar = ::close(fd) == 0 ? 0 : errno;
  if (error != 0) fallar("Lector", id, "leer", error);
  if (error_al_cerrar != 0) fallar("Lector", id, "cerrar", error_al_cerrar);
  return n;
}

// Empties the existing file (never creating it) and writes linea to it. The
// file is closed before anything fails.
void reemplazar_contenido(std::string_view linea, std::int32_t id) {
  const int fd = rt::abrir(fichero, O_WRONLY | O_TRUNC);
  if (fd < 0) fallar("Escritor", id, "abrir", errno);
  const int error = rt::escribir_todo(fd, linea);
  const int error_al_cerrar = ::close(fd) == 0 ? 0 : errno;
  if (error != 0) fallar("Escritor", id, "escribir", error);
  if (error_al_cerrar != 0) fallar("Escritor", id, "cerrar", error_al_cerrar);
}

// The reader's way out; the last one out lets the writers in.
void salir_de_lectura() {
  mutexlect.wait();
  if (--numlect == 0) permiso.send();
  mutexlect.send();
}

}  // namespace

void lector::preparar() { r1.emplace(1, 5); }

void lector::ciclo() {
  rt::pausar(r1->sacar());
  mutexlect.wait();
  if (++numlect == 1) permiso.wait();  // the first reader in locks out the writers
  mutexlect.send();
  rt::al_salir salida(salir_de_lectura);  // also when the file or the console fails
  char linea[maximo_leido];
  const std::size_t n = leer_primera_linea(linea, id);
  imprimir([&] {
    rt::escribir("El Lector ");
    rt::escribir(id);
    rt::escribir(" lee ");
    rt::escribir(std::string_view(linea, n));
    rt::nueva_linea();
  });
}

void lector::sembrar() { r1->sembrar(); }

void lector::ejecutar() {
  sembrar();
  for (;;) ciclo();
}

void escritor::preparar() {
  base = id * 1000;
  contador = 0;
  texto.clear();
  r2.emplace(5, 10);
}

void escritor::ciclo() {
  rt::pausar(r2->sacar());
  permiso.wait();
  rt::al_salir dejar([] { permiso.send(); });  // also when the file or the console fails
  texto = rt::imagen(productores_consumidores::siguiente_item(base, contador));
  reemplazar_contenido(texto + '\n', id);
  // Printed while permiso is still held, so the file holds this value when
  // the line appears.
  imprimir([&] {
    rt::escribir("El Escritor ");
    rt::escribir(id);
    rt::escribir(" escribe");
    rt::escribir(texto);
    rt::nueva_linea();
  });
}

void escritor::sembrar() { r2->sembrar(); }

void escritor::ejecutar() {
  sembrar();
  for (;;) ciclo();
}

void iniciar(std::int32_t numlectores, std::int32_t numescritores) {
  for (std::int32_t i = 1; i <= numlectores; ++i) pl = rt::crear<lector>("pl", i);
  for (std::int32_t j = 1; j <= numescritores; ++j) pe = rt::crear<escritor>("pe", j);
}

}  // namespace lectoresescritores
