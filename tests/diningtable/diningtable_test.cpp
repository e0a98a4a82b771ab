#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "esperar.h"
#include "proceso.h"

namespace {

using namespace std::chrono_literals;

// The process this one started that runs the program called `nombre` (its
// exec done), or 0 when there is none.
pid_t hijo_llamado(std::string_view nombre) {
  std::error_code e;
  // Processes come and go meanwhile: every step is told to report, not throw.
  for (std::filesystem::directory_iterator d("/proc", e), fin; !e && d != fin; d.increment(e)) {
    const std::string pid = d->path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;  // not a process
    std::ifstream f(d->path() / "stat");
    std::string stat;
    std::getline(f, stat);
    // "pid (comm) state ppid ...": comm may hold blanks and parentheses.
    const std::size_t abre = stat.find('('), cierra = stat.rfind(')');
    if (abre == std::string::npos || cierra == std::string::npos || cierra < abre) continue;
    if (std::string_view(stat).substr(abre + 1, cierra - abre - 1) != nombre) continue;
    int padre = 0;
    char estado = 0;
    std::istringstream resto(stat.substr(cierra + 1));
    if (resto >> estado >> padre && padre == ::getpid()) return std::atoi(pid.c_str());
  }
  return 0;
}

// How many threads of process pid carry each name.
std::map<std::string, int> hilos_por_nombre(pid_t pid) {
  std::map<std::string, int> r;
  std::error_code e;
  const std::filesystem::path tareas = "/proc/" + std::to_string(pid) + "/task";
  for (std::filesystem::directory_iterator d(tareas, e), fin; !e && d != fin; d.increment(e)) {
    std::ifstream f(d->path() / "comm");
    std::string nombre;
    if (std::getline(f, nombre)) ++r[nombre];
  }
  return r;
}

TEST(Diningtable, SeisSegundosDeCincoFilosofosConLineasEnterasYAlternas) {
  apoyo::opciones o;
  o.limite = 6s;
  apoyo::resultado r;
  std::jthread corrida([&] { r = apoyo::ejecutar(RUTA_DININGTABLE, o); });
  // Six seconds do not show every philosopher in the lines: with pauses of
  // 2 s, three meals can come one after another before one's first line. The
  // threads do show them: iniciar starts the left-handed one last, once the
  // others have set up, each thread named after its philosopher's type.
  pid_t pid = 0;
  std::map<std::string, int> hilos;
  const bool todos = apoyo::hasta(
      [&] {
        if (pid == 0) pid = hijo_llamado("diningtable");
        if (pid != 0) hilos = hilos_por_nombre(pid);
        return hilos.count("pfz") > 0;
      },
      5s);
  corrida.join();
  EXPECT_TRUE(todos) << "no left-handed philosopher seen";
  EXPECT_EQ(hilos["pfd"], 4);
  EXPECT_EQ(hilos["pfz"], 1);

  EXPECT_FALSE(r.termino);
  EXPECT_EQ(r.senal, SIGKILL);
  EXPECT_EQ(r.errores, "");

  std::set<std::string> legales;
  for (char id = '1'; id <= '5'; ++id) {
    legales.insert(std::string("El Filosofo ") + id + " esta Comiendo");
    legales.insert(std::string("El Filosofo ") + id + " esta Pensando");
  }
  // The kill may cut the last line short: what there is of it must begin a legal one.
  std::string texto = r.salida;
  std::string cortada = texto.substr(texto.rfind('\n') + 1);
  texto.resize(texto.size() - cortada.size());
  bool empieza_una = false;
  for (const std::string& l : legales) empieza_una = empieza_una || l.starts_with(cortada);
  EXPECT_TRUE(empieza_una) << cortada;

  std::vector<std::string> lineas = apoyo::lineas(texto);
  // Even when every pause is 2 s and the first meals come one after another,
  // three lines are out by 4 s.
  ASSERT_GE(lineas.size(), 3u) << r.salida;
  EXPECT_TRUE(lineas[0].ends_with(" esta Comiendo")) << lineas[0];
  std::string acciones[6];
  // Only philosophers 1 to 5 write.
  for (const std::string& l : lineas) {
    ASSERT_EQ(l.size(), 27u) << l;
    ASSERT_TRUE(legales.count(l)) << l;
    acciones[l[12] - '0'] += l[19];
  }
  for (int id = 1; id <= 5; ++id) {
    for (std::size_t i = 0; i < acciones[id].size(); ++i)
      EXPECT_EQ(acciones[id][i], i % 2 == 0 ? 'C' : 'P') << "filosofo " << id << ", linea " << i;
  }
}

// With standard output closed every philosopher's first line fails: each
// gives back its forks and the print permission and ends, so none is left
// blocked, and the program ends by itself with status 1.
TEST(Diningtable, ConLaSalidaCerradaAcabaSoloConEstadoUno) {
  apoyo::opciones o;
  o.limite = 30s;
  o.sin_salida = true;
  const apoyo::resultado r = apoyo::ejecutar(RUTA_DININGTABLE, o);
  ASSERT_TRUE(r.termino) << "still running after " << r.duracion.count() << " ms";
  EXPECT_EQ(r.estado, 1);
  EXPECT_EQ(r.errores, "");
}

}  // namespace
