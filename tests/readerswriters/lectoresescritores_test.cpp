// Library tests of the readers and writers: passes driven from test threads
// with the pause faked and the console recorded, on a real data file. The
// whole executable works in a temporary directory of its own, entered once,
// since the file's name is fixed.
#include "lectoresescritores.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "detalle/vida.h"
#include "aparcamiento.h"
#include "errores.h"
#include "esperar.h"
#include "falsos.h"
#include "proceso.h"
#include "semaforos.h"

namespace {

namespace fs = std::filesystem;
namespace le = lectoresescritores;
using namespace std::chrono_literals;

const char* const fichero = "FICHERO.txt";

class directorio_temporal : public testing::Environment {
 public:
  void SetUp() override {
    std::string plantilla = (fs::temp_directory_path() / "lectoresescritores-XXXXXX").string();
    ASSERT_NE(::mkdtemp(plantilla.data()), nullptr) << std::strerror(errno);
    dir_ = plantilla;
    fs::current_path(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(dir_, ec);
  }

 private:
  fs::path dir_;
};
[[maybe_unused]] testing::Environment* const entorno =
    testing::AddGlobalTestEnvironment(new directorio_temporal);

void poner_fichero(const std::string& contenido) {
  fs::remove_all(fichero);
  std::ofstream(fichero, std::ios::binary) << contenido;
}

std::string contenido_del_fichero() {
  std::ifstream f(fichero, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The descriptors of this process, pipes left out: the sanitizers' runtime
// makes and closes pipes of its own, in any thread, at any time.
std::size_t descriptores_abiertos() {
  std::size_t n = 0;
  for (auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string destino = fs::read_symlink(e.path(), ec).string();
    if (!ec && destino.rfind("pipe:", 0) != 0) ++n;
  }
  return n;
}

// The descriptors of this process that are open on the data file.
std::vector<int> descriptores_del_fichero() {
  std::vector<int> v;
  const fs::path propio = fs::absolute(fichero);
  for (auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(e.path(), ec) == propio) v.push_back(std::stoi(e.path().filename().string()));
  }
  return v;
}

// Callers blocked in the semaphore's wait.
std::size_t en_espera(tsemaforo::semaforo& s) { return apoyo::esperando_wait(s); }

// A reader or writer of the program's own type, made ready as its start
// would make it, and never started: the test runs its passes.
template <class T>
std::unique_ptr<T> hecho(std::int32_t id) {
  auto t = std::make_unique<T>(id);
  t->preparar();
  return t;
}

std::int32_t lectores_dentro() {
  le::mutexlect.wait();
  std::int32_t n = le::numlect;
  le::mutexlect.send();
  return n;
}

// Whether s can be taken now. A helper thread takes it and gives it back; a
// semaphore left held keeps the helper blocked for good and fails the check
// after a while instead of hanging the test.
bool libre(tsemaforo::semaforo& s) {
  auto tomado = std::make_shared<std::promise<void>>();
  std::future<void> f = tomado->get_future();
  std::thread([&s, tomado] {
    s.wait();
    tomado->set_value();
  }).detach();
  if (f.wait_for(10s) != std::future_status::ready) return false;
  s.send();
  return true;
}

// Holds each worker that starts a line, while it holds permisoimpresion, until
// the test lets it go; one at a time, in the order they arrived. Called under
// the recording console's lock, so the test reads the console only once
// every held worker has been let go.
class retencion {
 public:
  void llegar() {
    std::unique_lock l(mu_);
    int turno = ++llegadas_;
    cv_.notify_all();
    cv_.wait(l, [&] { return sueltas_ >= turno; });
  }
  void esperar_llegadas(int n) {
    std::unique_lock l(mu_);
    cv_.wait(l, [&] { return llegadas_ >= n; });
  }
  void soltar() {
    std::lock_guard l(mu_);
    ++sueltas_;
    cv_.notify_all();
  }
  int llegadas() {
    std::lock_guard l(mu_);
    return llegadas_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int llegadas_ = 0;  // guarded by mu_
  int sueltas_ = 0;   // guarded by mu_
};

std::string linea_de_lector(int id, const std::string& leido) {
  return "El Lector " + std::to_string(id) + " lee " + leido;
}
std::string linea_de_escritor(int id, std::int32_t valor) {
  return "El Escritor " + std::to_string(id) + " escribe" + rt::imagen(valor);
}

class LectoresEscritores : public testing::Test {
 protected:
  void SetUp() override { poner_fichero(" 1003\n"); }
  void TearDown() override {
    EXPECT_EQ(lectores_dentro(), 0) << "a reader is still counted inside";
  }

  std::vector<std::string> lineas() { return apoyo::lineas(consola.texto()); }
  // Holds every line that starts with the text given.
  void retener(std::string inicio) {
    consola.al_escribir = [this, inicio](std::string_view pieza) {
      if (pieza == inicio) retenidas.llegar();
    };
  }

  apoyo::reloj_falso reloj;
  apoyo::consola_falsa consola;
  retencion retenidas;
  rt::usar_reloj uso_del_reloj{reloj};
  rt::usar_consola uso_de_la_consola{consola};
};

TEST_F(LectoresEscritores, ElLectorTomaHasta10CaracteresDeLaPrimeraLinea) {
  struct caso {
    const char* contenido;
    const char* leido;
  };
  const caso casos[] = {
      {" 1003\n", " 1003"},
      {"123456789012345\nsegunda\n", "1234567890"},  // the rest of a long line is dropped
      {"abcdefghij\notra\n", "abcdefghij"},           // exactly 10, printed whole
      {"abcdefghij", "abcdefghij"},                   // 10 and no line end
      {"abc", "abc"},                                 // a last line without line end
      {"abcdefghi\n", "abcdefghi"},
      {"uno\ndos\ntres\n", "uno"},
      {"\nsegunda\n", ""},  // an empty first line
      {"", ""},             // an empty file is not a failure
  };
  int id = 0;
  for (const caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "contents \"" << c.contenido << "\"");
    poner_fichero(c.contenido);
    auto r = hecho<le::lector>(++id);
    std::size_t antes = consola.piezas().size();
    r->ciclo();
    auto piezas = consola.piezas();
    ASSERT_EQ(piezas.size(), antes + 5);
    EXPECT_EQ(std::vector<std::string>(piezas.begin() + static_cast<long>(antes), piezas.end()),
              (std::vector<std::string>{"El Lector ", std::to_string(id), " lee ", c.leido, "\n"}));
    EXPECT_EQ(contenido_del_fichero(), c.contenido) << "a reader changed the file";
  }
  for (std::int32_t s : reloj.pausas()) {
    EXPECT_GE(s, 1);
    EXPECT_LE(s, 5);
  }
}

TEST_F(LectoresEscritores, ElEscritorDejaUnaSolaLineaConLaImagenDeSuValor) {
  const char* anteriores[] = {"", " 1003\n", "uno\ndos\ntres\n", "123456789012345678901234567890",
                              "\n\n\n"};
  std::int32_t valor = 2000;
  auto w = hecho<le::escritor>(2);
  for (const char* anterior : anteriores) {
    SCOPED_TRACE(testing::Message() << "earlier contents \"" << anterior << "\"");
    poner_fichero(anterior);
    w->ciclo();
    ++valor;
    EXPECT_EQ(contenido_del_fichero(), rt::imagen(valor) + "\n");
    EXPECT_EQ(lineas().back(), linea_de_escritor(2, valor));
  }
}

TEST_F(LectoresEscritores, LosValoresDeUnEscritorVanDe1A999Luego0) {
  auto w = hecho<le::escritor>(1);
  for (int i = 0; i < 1001; ++i) w->ciclo();
  auto l = lineas();
  ASSERT_EQ(l.size(), 1001u);
  EXPECT_EQ(l[0], "El Escritor 1 escribe 1001");
  EXPECT_EQ(l[998], "El Escritor 1 escribe 1999");
  EXPECT_EQ(l[999], "El Escritor 1 escribe 1000");
  EXPECT_EQ(l[1000], "El Escritor 1 escribe 1001");
  EXPECT_EQ(contenido_del_fichero(), " 1001\n");
  for (std::int32_t s : reloj.pausas()) {
    EXPECT_GE(s, 5);
    EXPECT_LE(s, 10);
  }
}

TEST_F(LectoresEscritores, DosLectoresEstanDentroALaVez) {
  retener("El Lector ");
  auto r1 = hecho<le::lector>(1), r2 = hecho<le::lector>(2);
  std::thread t1([&] { r1->ciclo(); });
  retenidas.esperar_llegadas(1);  // reader 1 is inside, printing
  std::thread t2([&] { r2->ciclo(); });
  ASSERT_TRUE(apoyo::hasta([] { return en_espera(le::permisoimpresion) == 1; }));  // reader 2 has read too
  EXPECT_EQ(lectores_dentro(), 2);
  retenidas.soltar();
  retenidas.soltar();
  t1.join();
  t2.join();
  EXPECT_EQ(lineas(), (std::vector<std::string>{linea_de_lector(1, " 1003"), linea_de_lector(2, " 1003")}));
}

TEST_F(LectoresEscritores, MientrasUnEscritorTieneElPermisoNingunLectorLee) {
  retener("El Escritor ");
  auto w = hecho<le::escritor>(1);
  auto r1 = hecho<le::lector>(1), r2 = hecho<le::lector>(2);
  std::thread tw([&] { w->ciclo(); });
  retenidas.esperar_llegadas(1);  // the writer has written and is printing, still holding permiso
  std::thread t1([&] { r1->ciclo(); });
  ASSERT_TRUE(apoyo::hasta([] { return en_espera(le::permiso) + en_espera(le::permisoimpresion) > 0; }));
  EXPECT_EQ(en_espera(le::permiso), 1u) << "the first reader in must wait for the writer";
  std::thread t2([&] { r2->ciclo(); });
  // The first reader waits holding mutexlect, so the next one waits behind it.
  ASSERT_TRUE(apoyo::hasta([] { return en_espera(le::mutexlect) + en_espera(le::permisoimpresion) > 0; }));
  EXPECT_EQ(en_espera(le::mutexlect), 1u);
  EXPECT_EQ(retenidas.llegadas(), 1) << "a reader printed while the writer held the file";
  retenidas.soltar();
  tw.join();
  t1.join();
  t2.join();
  auto l = lineas();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], linea_de_escritor(1, 1001));
  std::sort(l.begin() + 1, l.end());  // once both are inside, either may print first
  EXPECT_EQ(l[1], linea_de_lector(1, " 1001"));
  EXPECT_EQ(l[2], linea_de_lector(2, " 1001"));
}

// A writer waiting on permiso gets it only once the last reader of the group
// has left, while new readers keep entering past it.
TEST_F(LectoresEscritores, ElEscritorEsperaAQueSalgaElUltimoLectorDelGrupo) {
  retener("El Lector ");
  auto r1 = hecho<le::lector>(1), r2 = hecho<le::lector>(2), r3 = hecho<le::lector>(3);
  auto w = hecho<le::escritor>(1);
  std::thread t1([&] { r1->ciclo(); });
  retenidas.esperar_llegadas(1);
  std::thread tw([&] { w->ciclo(); });
  ASSERT_TRUE(apoyo::hasta([] { return en_espera(le::permiso) + en_espera(le::permisoimpresion) > 0; }));
  ASSERT_EQ(en_espera(le::permiso), 1u) << "the writer must wait for the readers' group";

  std::thread t2([&] { r2->ciclo(); });
  ASSERT_TRUE(apoyo::hasta([] { return en_espera(le::permisoimpresion) == 1; }));  // entered past the writer, read
  EXPECT_EQ(lectores_dentro(), 2);
  retenidas.soltar();  // reader 1 prints and leaves; reader 2 takes the console
  retenidas.esperar_llegadas(2);
  t1.join();
  EXPECT_EQ(lectores_dentro(), 1);
  EXPECT_EQ(en_espera(le::permiso), 1u) << "the writer got in while a reader was inside";

  std::thread t3([&] { r3->ciclo(); });
  ASSERT_TRUE(apoyo::hasta([] { return en_espera(le::permisoimpresion) == 1; }));
  retenidas.soltar();  // reader 2 leaves, reader 3 is inside
  retenidas.esperar_llegadas(3);
  t2.join();
  EXPECT_EQ(en_espera(le::permiso), 1u) << "the writer got in while a reader was inside";

  retenidas.soltar();  // the last reader leaves and lets the writer in
  t3.join();
  tw.join();
  EXPECT_EQ(lineas(), (std::vector<std::string>{linea_de_lector(1, " 1003"), linea_de_lector(2, " 1003"),
                                                 linea_de_lector(3, " 1003"),
                                                 linea_de_escritor(1, 1001)}));
  EXPECT_EQ(contenido_del_fichero(), " 1001\n");
}

// Readers and writers at full speed. A reader prints inside its group's turn
// and a writer prints while it holds permiso, so every reader's line must show
// the value of the writer's line printed last before it: an empty, partial or
// newer value means a reader read while a writer had the file.
TEST_F(LectoresEscritores, NingunLectorVeUnValorVacioNiAMedias) {
  constexpr int lectores = 3, escritores = 2, pasadas_de_lector = 400, pasadas_de_escritor = 60;
  std::vector<std::thread> hilos;
  std::vector<std::unique_ptr<le::lector>> rs;
  std::vector<std::unique_ptr<le::escritor>> ws;
  for (int i = 1; i <= lectores; ++i) rs.push_back(hecho<le::lector>(i));
  for (int i = 1; i <= escritores; ++i) ws.push_back(hecho<le::escritor>(i));
  for (auto& r : rs)
    hilos.emplace_back([&r] {
      for (int i = 0; i < pasadas_de_lector; ++i) r->ciclo();
    });
  for (auto& w : ws)
    hilos.emplace_back([&w] {
      for (int i = 0; i < pasadas_de_escritor; ++i) w->ciclo();
    });
  for (auto& h : hilos) h.join();

  std::string actual = " 1003";
  std::int32_t siguiente[escritores + 1] = {0, 1001, 2001};
  int lecturas = 0, lecturas_tras_escritura = 0, escrituras = 0;
  for (const std::string& l : lineas()) {
    if (l.rfind("El Escritor ", 0) == 0) {
      int id = l[12] - '0';
      ASSERT_EQ(l, linea_de_escritor(id, siguiente[id])) << "out of its sequence";
      actual = rt::imagen(siguiente[id]++);
      ++escrituras;
    } else {
      ASSERT_EQ(l.substr(l.find(" lee ") + 5), actual) << "line " << lecturas + escrituras;
      ++lecturas;
      if (escrituras > 0 && escrituras < escritores * pasadas_de_escritor) ++lecturas_tras_escritura;
    }
  }
  EXPECT_EQ(lecturas, lectores * pasadas_de_lector);
  EXPECT_EQ(escrituras, escritores * pasadas_de_escritor);
  EXPECT_EQ(contenido_del_fichero(), actual + "\n");
  std::cout << "reads between the first and the last write: " << lecturas_tras_escritura << " of "
            << lecturas << "\n";
}

// The data file failing: the worker gives back what it holds, closes what it
// opened, reports it on standard error as it ends, and ends; the others go on.
// The worker runs as a task of its own here, as in the program.
struct caso_de_fallo {
  const char* nombre;
  bool es_escritor;
  void (*romper)();
  const char* operacion;  // the one that fails
  int error;
};

void PrintTo(const caso_de_fallo& c, std::ostream* os) { *os << c.nombre; }

void quitar() { fs::remove_all(fichero); }
void hacer_directorio() {
  fs::remove_all(fichero);
  fs::create_directory(fichero);
}
void hacer_dispositivo_lleno() {
  fs::remove_all(fichero);
  fs::create_symlink("/dev/full", fichero);
}

class FalloDelFichero : public LectoresEscritores, public testing::WithParamInterface<caso_de_fallo> {};

TEST_P(FalloDelFichero, ElTrabajadorLoSueltaTodoLoDiceYAcaba) {
  const caso_de_fallo& c = GetParam();
  if (c.romper == hacer_dispositivo_lleno && !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  c.romper();
  auto tipo = fs::symlink_status(fichero).type();

  apoyo::errores_capturados errores;
  const std::size_t descriptores = descriptores_abiertos();
  if (c.es_escritor) rt::crear<le::escritor>("pe", 1);
  else rt::crear<le::lector>("pl", 1);
  const std::vector<std::string> informe = errores.lineas(1);

  ASSERT_EQ(informe.size(), 1u);
  EXPECT_EQ(informe[0], std::string(c.es_escritor ? "Escritor" : "Lector") + " 1: no puede " +
                            c.operacion + " " + fichero + ": " + std::strerror(c.error));
  EXPECT_EQ(reloj.pausas().size(), 1u) << "the worker went on after its failed pass";
  EXPECT_EQ(descriptores_abiertos(), descriptores) << "the file was left open";
  EXPECT_TRUE(consola.texto().empty()) << "a failed pass printed a line";
  EXPECT_EQ(fs::symlink_status(fichero).type(), tipo) << "the worker made, replaced or removed the file";
  EXPECT_TRUE(libre(le::mutexlect));
  EXPECT_TRUE(libre(le::permiso));
  EXPECT_TRUE(libre(le::permisoimpresion));
  EXPECT_EQ(lectores_dentro(), 0);

  poner_fichero(" 1003\n");
  hecho<le::lector>(2)->ciclo();
  hecho<le::escritor>(3)->ciclo();
  hecho<le::lector>(4)->ciclo();
  EXPECT_EQ(lineas(), (std::vector<std::string>{linea_de_lector(2, " 1003"), linea_de_escritor(3, 3001),
                                                 linea_de_lector(4, " 3001")}));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FalloDelFichero,
    testing::Values(caso_de_fallo{"LectorSinFichero", false, quitar, "abrir", ENOENT},
                    caso_de_fallo{"LectorQueNoPuedeLeer", false, hacer_directorio, "leer", EISDIR},
                    caso_de_fallo{"EscritorSinFichero", true, quitar, "abrir", ENOENT},
                    caso_de_fallo{"EscritorQueNoPuedeAbrir", true, hacer_directorio, "abrir", EISDIR},
                    caso_de_fallo{"EscritorQueNoPuedeEscribir", true, hacer_dispositivo_lleno, "escribir",
                                  ENOSPC}),
    [](const testing::TestParamInfo<caso_de_fallo>& i) { return std::string(i.param.nombre); });

// A reader that fails while others are inside leaves by the normal way out:
// the group keeps permiso until its last reader has left.
TEST_F(LectoresEscritores, UnLectorQueFallaDentroDelGrupoNoLeQuitaElPermiso) {
  retener("El Lector ");
  auto r1 = hecho<le::lector>(1);
  auto w = hecho<le::escritor>(1);
  std::thread t1([&] { r1->ciclo(); });
  retenidas.esperar_llegadas(1);
  quitar();
  {
    apoyo::errores_capturados errores;
    rt::crear<le::lector>("pl", 2);  // fails its first pass and ends
    EXPECT_EQ(errores.lineas(1).size(), 1u);
  }
  ASSERT_EQ(lectores_dentro(), 1) << "the failed reader is still counted inside";

  std::thread tw([&] { w->ciclo(); });
  ASSERT_TRUE(apoyo::hasta([] { return en_espera(le::permiso) + en_espera(le::permisoimpresion) > 0; }));
  EXPECT_EQ(en_espera(le::permiso), 1u) << "the failed reader gave permiso away from the group";
  poner_fichero(" 1003\n");
  retenidas.soltar();
  t1.join();
  tw.join();
  EXPECT_EQ(lineas(), (std::vector<std::string>{linea_de_lector(1, " 1003"), linea_de_escritor(1, 1001)}));
}

// Standard input, output and error closed while a reader's and a writer's
// pass have the data file open: the file still takes a descriptor above them,
// so a later write to the closed console fails instead of landing in it. The
// file is a FIFO here, so that each pass stays blocked on it while the test
// looks at the descriptor it holds.
TEST_F(LectoresEscritores, ElFicheroNuncaTomaUnDescriptorEstandarCerrado) {
  fs::remove_all(fichero);
  ASSERT_EQ(::mkfifo(fichero, 0600), 0) << std::strerror(errno);
  // Read end first, so that the writer's open does not wait; the write end
  // fills the pipe, so that its write does.
  const int lado_lector = ::open(fichero, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const int lado_escritor = ::open(fichero, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(lado_lector, 0);
  ASSERT_GE(lado_escritor, 0);
  const std::string relleno(65536, 'x');
  while (::write(lado_escritor, relleno.data(), relleno.size()) > 0) {
  }
  std::vector<int> propios{lado_lector, lado_escritor};
  auto del_trabajador = [&] {
    for (int fd : descriptores_del_fichero())
      if (std::find(propios.begin(), propios.end(), fd) == propios.end()) return fd;
    return -1;
  };

  // All three are kept before any is closed: a copy made after a close would
  // take the freed number, and putting them back would then cross them.
  int estandar[3];
  std::fflush(nullptr);
  for (int k = 0; k < 3; ++k) estandar[k] = ::dup(k);
  for (int k = 0; k < 3; ++k) ::close(k);
  int del_escritor = -1, del_lector = -1;
  {
    std::thread w([] { hecho<le::escritor>(1)->ciclo(); });
    apoyo::hasta([&] { return (del_escritor = del_trabajador()) >= 0; });
    char buf[4096];  // emptied, the pipe takes the writer's line and lets its pass end
    while (::read(lado_lector, buf, sizeof buf) > 0) {
    }
    w.join();
    // The line may have come after the pipe was found empty; left there, it
    // would let the reader's pass end before its descriptor is seen.
    while (::read(lado_lector, buf, sizeof buf) > 0) {
    }
  }
  {
    std::thread r([] { hecho<le::lector>(1)->ciclo(); });
    apoyo::hasta([&] { return (del_lector = del_trabajador()) >= 0; });
    ::write(lado_escritor, " 1001\n", 6);
    r.join();
  }
  for (int k = 0; k < 3; ++k) {
    ::dup2(estandar[k], k);
    ::close(estandar[k]);
  }
  ::close(lado_lector);
  ::close(lado_escritor);

  EXPECT_GT(del_escritor, 2);
  EXPECT_GT(del_lector, 2);
  EXPECT_EQ(lineas(), (std::vector<std::string>{linea_de_escritor(1, 1001), linea_de_lector(1, " 1001")}));
  poner_fichero(" 1003\n");
}

// iniciar makes the readers, then the writers, as many as asked. Its tasks
// stay blocked for good in their first pause, so the clock they use is never
// freed.
TEST(Iniciar, CreaLosLectoresYLuegoLosEscritores) {
  // Each task notes its thread's name and the pause drawn, then is held.
  auto* r = new apoyo::aparcamiento<std::pair<std::string, std::int32_t>>;
  auto* reloj = new apoyo::reloj_falso;
  reloj->al_pausar = [r](std::int32_t segundos) {
    char nombre[16] = {};
    pthread_getname_np(pthread_self(), nombre, sizeof nombre);
    r->aparcar({nombre, segundos});
  };
  rt::usar_reloj uso(*reloj);

  le::lector* const pl = le::pl;
  le::escritor* const pe = le::pe;
  le::iniciar(0, -3);
  EXPECT_EQ(le::pl, pl);
  EXPECT_EQ(le::pe, pe);

  le::iniciar(3, 2);
  ASSERT_TRUE(r->esperar(5));
  int lectores = 0, escritores = 0;
  for (auto& [nombre, segundos] : r->notas()) {
    if (nombre == "pl") {
      ++lectores;
      EXPECT_TRUE(segundos >= 1 && segundos <= 5) << segundos;
    } else {
      EXPECT_EQ(nombre, "pe");
      ++escritores;
      EXPECT_TRUE(segundos >= 5 && segundos <= 10) << segundos;
    }
  }
  EXPECT_EQ(lectores, 3);
  EXPECT_EQ(escritores, 2);
  ASSERT_NE(le::pl, nullptr);
  ASSERT_NE(le::pe, nullptr);
  EXPECT_EQ(le::pl->id, 3);
  EXPECT_EQ(le::pe->id, 2);
}

// The three semaphores as module initialisation makes them: count 1 each,
// their own names, started in this order before anything else.
TEST(Semaforos, TresDeCuentaUnoConSuNombreEnEsteOrden) {
  struct caso {
    tsemaforo::semaforo* s;
    const char* nombre;
  };
  const caso casos[] = {{&le::mutexlect, "mutexlect"},
                        {&le::permiso, "permiso"},
                        {&le::permisoimpresion, "permisoimpresion"}};
  const std::vector<rt::tarea*> tareas = rt::detalle::tareas_arrancadas();
  ASSERT_GE(tareas.size(), std::size(casos));
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    SCOPED_TRACE(casos[i].nombre);
    EXPECT_EQ(apoyo::valor_inicial(*casos[i].s), 1);
    EXPECT_EQ(apoyo::nombre(*casos[i].s), casos[i].nombre);
    EXPECT_EQ(tareas[i], &apoyo::servidor(*casos[i].s)) << "started out of order";
  }
}

// A fake clock that holds every task for good as it seeds its generator, the
// first step of its run, so that the workers of iniciar never touch the file
// or the console. Made with new and never freed: the held tasks keep using it.
struct sembrado_retenido {
  apoyo::aparcamiento<> retenidos;
  apoyo::reloj_falso reloj;

  sembrado_retenido() {
    reloj.al_leer = [this] { retenidos.aparcar(); };
  }
};

// iniciar makes readers 1..numlectores, each started before the next is
// made, then writers 1..numescritores, as the task list shows them; pl and pe
// end at the last of each kind.
TEST(Iniciar, ArrancaLosLectoresEnOrdenYLuegoLosEscritores) {
  struct caso {
    std::int32_t lectores, escritores;
  };
  const caso casos[] = {{3, 2}, {1, 1}, {0, 2}, {2, 0}, {0, 0}, {-2, 1}, {1, -1}};
  auto* retenido = new sembrado_retenido;
  rt::usar_reloj uso(retenido->reloj);
  std::size_t arrancados = 0;
  for (const caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "iniciar(" << c.lectores << ", " << c.escritores << ")");
    const std::size_t antes = rt::detalle::tareas_arrancadas().size();
    le::lector* const pl = le::pl;
    le::escritor* const pe = le::pe;
    le::iniciar(c.lectores, c.escritores);
    const std::vector<rt::tarea*> todas = rt::detalle::tareas_arrancadas();
    ASSERT_GE(todas.size(), antes);
    const std::vector<rt::tarea*> nuevas(todas.begin() + static_cast<long>(antes), todas.end());
    // Every one is held before the clock goes back to the real one.
    arrancados += nuevas.size();
    ASSERT_TRUE(retenido->retenidos.esperar(arrancados));

    // Each task as kind and id: "L1" a reader, "E1" a writer.
    std::vector<std::string> vistas, esperadas;
    for (rt::tarea* t : nuevas) {
      if (auto* r = dynamic_cast<le::lector*>(t)) {
        vistas.push_back("L" + std::to_string(r->id));
        EXPECT_EQ(t->nombre(), "pl");
      } else if (auto* w = dynamic_cast<le::escritor*>(t)) {
        vistas.push_back("E" + std::to_string(w->id));
        EXPECT_EQ(t->nombre(), "pe");
      } else {
        vistas.push_back("? " + t->nombre());
      }
    }
    for (std::int32_t i = 1; i <= c.lectores; ++i) esperadas.push_back("L" + std::to_string(i));
    for (std::int32_t j = 1; j <= c.escritores; ++j) esperadas.push_back("E" + std::to_string(j));
    ASSERT_EQ(vistas, esperadas);

    const auto lectores = static_cast<std::size_t>(std::max(c.lectores, 0));
    EXPECT_EQ(le::pl, lectores > 0 ? nuevas[lectores - 1] : pl);
    EXPECT_EQ(le::pe, c.escritores > 0 ? nuevas.back() : pe);
  }
}

// The pauses of each kind over its whole range and nothing else: readers 1
// to 5 seconds, writers 5 to 10, over enough passes from a few seeds for
// every value to come up.
TEST_F(LectoresEscritores, CadaTipoPausaDeTodoSuRangoYSoloDeEl) {
  struct caso {
    const char* tipo;
    std::int32_t menor, mayor;
    void (*pasadas)(int n);  // a new worker of the kind, seeded, for n passes
  };
  const caso casos[] = {
      {"lector", 1, 5,
       [](int n) {
         auto r = hecho<le::lector>(1);
         r->sembrar();
         for (int i = 0; i < n; ++i) r->ciclo();
       }},
      {"escritor", 5, 10,
       [](int n) {
         auto w = hecho<le::escritor>(1);
         w->sembrar();
         for (int i = 0; i < n; ++i) w->ciclo();
       }},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    const std::size_t antes = reloj.pausas().size();
    for (std::int64_t semilla : {1'700'000'000, 1'700'000'001, 1'700'000'002}) {
      reloj.ahora = semilla;
      c.pasadas(40);
    }
    const std::vector<std::int32_t> todas = reloj.pausas();
    const std::set<std::int32_t> vistas(todas.begin() + static_cast<long>(antes), todas.end());
    std::set<std::int32_t> rango;
    for (std::int32_t s = c.menor; s <= c.mayor; ++s) rango.insert(s);
    EXPECT_EQ(vistas, rango);
  }
}

// A pass opens the data file and must close it again: a worker that kept it
// open would run out of descriptors after a few dozen passes. Readers cover
// each way their read ends (line end, 10 characters, end of file).
TEST_F(LectoresEscritores, NingunaPasadaDejaAbiertoElFichero) {
  struct caso {
    const char* nombre;
    bool es_escritor;
    const char* contenido;
  };
  const caso casos[] = {
      {"LectorDeUnaLinea", false, " 1003\n"},
      {"LectorDeLineaLarga", false, "123456789012345\nsegunda\n"},
      {"LectorSinFinDeLinea", false, "abc"},
      {"LectorDeFicheroVacio", false, ""},
      {"Escritor", true, " 1003\n"},
  };
  constexpr int pasadas = 100;
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    poner_fichero(c.contenido);
    auto r = hecho<le::lector>(1);
    auto w = hecho<le::escritor>(1);
    const std::size_t antes = descriptores_abiertos();
    for (int i = 0; i < pasadas; ++i) {
      if (c.es_escritor) w->ciclo();
      else r->ciclo();
    }
    EXPECT_EQ(descriptores_abiertos(), antes);
    EXPECT_EQ(descriptores_del_fichero(), std::vector<int>{});
  }
  EXPECT_EQ(lineas().size(), std::size(casos) * pasadas);
}

}  // namespace
