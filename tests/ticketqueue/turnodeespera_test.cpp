#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "detalle/vida.h"
#include "esperar.h"
#include "aparcamiento.h"
#include "turnos.h"

namespace {

namespace te = turnodeespera;
using turnos::trabajador;

constexpr std::int32_t maximo = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t minimo = std::numeric_limits<std::int32_t>::min();

te::ticket* servidor_de_pruebas() {
  static te::ticket* t = rt::crear<te::ticket>("pt");  // serves for ever, like the program's
  return t;
}

// The counter handed out, then advanced by the step as it stands, wrapping.
TEST(Ticket, DaElContadorYLoAvanzaElPaso) {
  struct caso {
    std::int32_t inicio, paso;
    std::vector<std::int32_t> esperados;  // three draws, then the counter
  };
  const caso casos[] = {
      {1, 1, {1, 2, 3, 4}},
      {10, 5, {10, 15, 20, 25}},
      {7, 0, {7, 7, 7, 7}},
      {0, -3, {0, -3, -6, -9}},
      {maximo - 1, 1, {maximo - 1, maximo, minimo, minimo + 1}},
      {minimo, -1, {minimo, maximo, maximo - 1, maximo - 2}},
      {maximo, maximo, {maximo, -2, maximo - 2, -4}},
  };
  te::ticket* t = servidor_de_pruebas();
  for (const caso& k : casos) {
    std::atomic<std::int32_t> contador{k.inicio};
    std::vector<std::int32_t> vistos;
    for (int i = 0; i < 3; ++i) {
      std::atomic<std::int32_t> asignado{-12345};
      t->cita(contador, k.paso, asignado);
      vistos.push_back(asignado.load());
    }
    vistos.push_back(contador.load());
    EXPECT_EQ(vistos, k.esperados) << "inicio " << k.inicio << ", paso " << k.paso;
  }
}

// Callers that all draw at once get every number exactly once, each caller's
// in increasing order, and the counter moves one step per request.
TEST(Ticket, LlamadoresALaVezRecibenNumerosSeguidosSinHuecoNiRepeticion) {
  constexpr int hilos = 6, llamadas = 5000;
  te::ticket* t = servidor_de_pruebas();
  std::atomic<std::int32_t> contador{1};
  std::atomic<bool> salida{false};
  std::vector<std::vector<std::int32_t>> vistos(hilos);
  std::vector<std::thread> hs;
  for (int h = 0; h < hilos; ++h)
    hs.emplace_back([&, h] {
      salida.wait(false);  // all start together, to crowd the server's queue
      std::atomic<std::int32_t> asignado{0};
      for (int i = 0; i < llamadas; ++i) {
        t->cita(contador, 1, asignado);
        vistos[h].push_back(asignado.load());
      }
    });
  salida = true;
  salida.notify_all();
  for (auto& h : hs) h.join();

  std::vector<std::int32_t> todos;
  for (auto& v : vistos) {
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()) &&
                std::adjacent_find(v.begin(), v.end()) == v.end());
    todos.insert(todos.end(), v.begin(), v.end());
  }
  std::sort(todos.begin(), todos.end());
  ASSERT_EQ(todos.size(), std::size_t{hilos * llamadas});
  for (std::size_t i = 0; i < todos.size(); ++i)
    ASSERT_EQ(todos[i], static_cast<std::int32_t>(i + 1)) << "falta o se repite un numero";
  EXPECT_EQ(contador.load(), hilos * llamadas + 1);
}

// Negative counts take no slot, so the consumers' slots start right after
// the producers' and every worker that runs has one.
TEST(Iniciaestado, DaUnHuecoPorTrabajadorYLasCuentasNegativasValenCero) {
  struct caso {
    std::int32_t productores, consumidores, numproduc, slots;
  };
  const caso casos[] = {
      {2, 3, 2, 5}, {0, 0, 0, 0}, {-1, 2, 0, 2}, {3, -4, 3, 3}, {-2, -2, 0, 0}, {0, 4, 0, 4},
  };
  for (const caso& k : casos) {
    SCOPED_TRACE(std::to_string(k.productores) + ", " + std::to_string(k.consumidores));
    te::ticket* anterior = te::pt;
    te::iniciaestado(k.productores, k.consumidores);
    EXPECT_EQ(te::numproduc, k.numproduc);
    ASSERT_NE(te::cola, nullptr);
    EXPECT_TRUE(te::c::esvacia(te::cola));
    EXPECT_EQ(te::numero.load(), 1);
    EXPECT_EQ(te::siguiente.load(), 1);
    ASSERT_EQ(te::turno->ultimo(), k.slots);
    for (std::int32_t i = 1; i <= k.slots; ++i) EXPECT_EQ((*te::turno)[i].load(), 0);
    EXPECT_THROW((*te::turno)[0], std::out_of_range);
    EXPECT_THROW((*te::turno)[k.slots + 1], std::out_of_range);
    EXPECT_NE(te::pt, nullptr);
    EXPECT_NE(te::pt, anterior);
  }
}

// More slots than 32-bit indices reach cannot be laid out; the failure comes
// before any server exists.
TEST(Iniciaestado, SinIndicesParaTodosLosHuecosFallaComoMemoriaAgotadaAntesDelServidor) {
  te::pt = nullptr;
  EXPECT_THROW(te::iniciaestado(maximo, 1), std::bad_alloc);
  EXPECT_EQ(te::pt, nullptr);
}

// The shared state as the workers find it, in words.
std::string estado() {
  std::string e = "numproduc " + std::to_string(te::numproduc) + ", numero " +
                  std::to_string(te::numero.load()) + ", siguiente " +
                  std::to_string(te::siguiente.load());
  if (te::turno == nullptr) {
    e += ", sin turnos";
  } else {
    bool ceros = true;
    for (std::int32_t k = 1; k <= te::turno->ultimo(); ++k) ceros = ceros && (*te::turno)[k].load() == 0;
    e += ", " + std::to_string(te::turno->ultimo()) + (ceros ? " turnos a cero" : " turnos usados");
  }
  e += te::cola == nullptr ? ", sin cola" : te::c::esvacia(te::cola) ? ", cola vacia" : ", cola con items";
  return e;
}

// A fake clock that holds every task for good as it seeds its generator, the
// first step of its run, before it ever draws a number: the workers of
// iniciar would spin for ever otherwise. It notes the state and the server
// each one finds. Made with new and never freed: the held tasks keep using it.
struct sembrado_retenido {
  struct nota {
    std::string estado;
    te::ticket* servidor;
  };
  apoyo::aparcamiento<nota> retenidos;
  apoyo::reloj_falso reloj;

  sembrado_retenido() {
    reloj.al_leer = [this] { retenidos.aparcar({estado(), te::pt}); };
  }
};

// iniciar sets up the state, starts the ticket server, then producers
// 1..numproductores, then consumers 1..numconsumidores, each started before
// the next is made, as the task list shows them; every worker finds the state
// and the server in place when it starts, and pp and pc end at the last of
// each kind.
TEST(Iniciar, ArrancaElServidorLuegoLosProductoresYLuegoLosConsumidores) {
  struct caso {
    std::int32_t productores, consumidores;
  };
  const caso casos[] = {{2, 3}, {1, 1}, {0, 2}, {3, 0}, {0, 0}, {-1, 2}, {2, -1}};
  auto* retenido = new sembrado_retenido;
  rt::usar_reloj uso(retenido->reloj);
  std::size_t trabajadores = 0;
  for (const caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "iniciar(" << c.productores << ", " << c.consumidores << ")");
    const std::size_t antes = rt::detalle::tareas_arrancadas().size();
    te::productor* const pp = te::pp;
    te::consumidor* const pc = te::pc;
    te::iniciar(c.productores, c.consumidores);
    const std::vector<rt::tarea*> todas = rt::detalle::tareas_arrancadas();
    ASSERT_GE(todas.size(), antes);
    const std::vector<rt::tarea*> nuevas(todas.begin() + static_cast<long>(antes), todas.end());
    const auto productores = static_cast<std::size_t>(std::max(c.productores, 0));
    const auto consumidores = static_cast<std::size_t>(std::max(c.consumidores, 0));
    // Every worker is held before the clock goes back to the real one.
    trabajadores += productores + consumidores;
    ASSERT_TRUE(retenido->retenidos.esperar(trabajadores));

    // Each task as kind and id: "T" the server, "P1" a producer, "C1" a consumer.
    std::vector<std::string> vistas, esperadas{"T"};
    for (rt::tarea* t : nuevas) {
      if (dynamic_cast<te::ticket*>(t)) {
        vistas.push_back("T");
        EXPECT_EQ(t->nombre(), "pt");
      } else if (auto* p = dynamic_cast<te::productor*>(t)) {
        vistas.push_back("P" + std::to_string(p->id));
        EXPECT_EQ(t->nombre(), "pp");
      } else if (auto* k = dynamic_cast<te::consumidor*>(t)) {
        vistas.push_back("C" + std::to_string(k->id));
        EXPECT_EQ(t->nombre(), "pc");
      } else {
        vistas.push_back("? " + t->nombre());
      }
    }
    for (std::size_t i = 1; i <= productores; ++i) esperadas.push_back("P" + std::to_string(i));
    for (std::size_t j = 1; j <= consumidores; ++j) esperadas.push_back("C" + std::to_string(j));
    ASSERT_EQ(vistas, esperadas);
    EXPECT_EQ(te::pt, nuevas[0]);
    EXPECT_EQ(te::pp, productores > 0 ? nuevas[productores] : pp);
    EXPECT_EQ(te::pc, consumidores > 0 ? nuevas.back() : pc);

    const std::string inicial = "numproduc " + std::to_string(productores) +
                                ", numero 1, siguiente 1, " +
                                std::to_string(productores + consumidores) +
                                " turnos a cero, cola vacia";
    EXPECT_EQ(estado(), inicial);
    const std::vector<sembrado_retenido::nota> notas = retenido->retenidos.notas();
    for (std::size_t k = notas.size() - productores - consumidores; k < notas.size(); ++k) {
      EXPECT_EQ(notas[k].estado, inicial) << "what worker " << k << " found as it started";
      EXPECT_EQ(notas[k].servidor, te::pt) << "worker " << k << " started before the server";
    }
  }
}

class Ciclo : public turnos::con_turnos {};

// With one producer and one consumer taking turns, each item is written as
// made and then as consumed, each after a pause of 1 or 2 seconds.
TEST_F(Ciclo, ProductorYConsumidorAlternan) {
  te::iniciaestado(1, 1);
  te::productor p(1);
  te::consumidor c(1);
  p.preparar();
  c.preparar();
  for (int i = 0; i < 3; ++i) {
    turnos::mi_slot = 1;
    p.ciclo();
    turnos::mi_slot = 2;
    c.ciclo();
  }
  turnos::mi_slot = 0;
  std::vector<std::string> esperado;
  for (std::string item : {"1001", "1002", "1003"})
    esperado.insert(esperado.end(),
                    {"    Producido: ", item, "\n", "Consumidor ", "1", " : ", item, "\n"});
  EXPECT_EQ(consola.piezas(), esperado);
  EXPECT_EQ(reloj.pausas().size(), 6u);
  EXPECT_EQ(fuera_de_turno.load(), 0);
  EXPECT_EQ(te::numero.load(), 7);
  EXPECT_EQ(te::siguiente.load(), 7);
  EXPECT_EQ((*te::turno)[1].load(), 5);
  EXPECT_EQ((*te::turno)[2].load(), 6);
  EXPECT_TRUE(te::c::esvacia(te::cola));
}

// A step of a turn and the queue's count as it was taken: "pausa" or a piece.
std::string paso(const std::string& que, std::int32_t cuenta) {
  const std::string visto = que == "pausa" ? que : que == "\n" ? "fin de linea" : "'" + que + "'";
  return visto + " con " + std::to_string(cuenta) + " en la cola";
}

// Inside its turn a producer pauses, then writes its line, then appends the
// item; a consumer takes the item out, then pauses, then writes its line. The
// record notes the queue's count at each pause and at each piece written:
// producer 1 twice, then consumer 1 three times, the last on an empty queue.
TEST_F(Ciclo, CadaTurnoHaceSusPasosEnOrden) {
  te::iniciaestado(1, 1);
  te::productor p(1);
  te::consumidor c(1);
  p.preparar();
  c.preparar();
  std::vector<std::string> pasos;
  reloj.al_pausar = [&](std::int32_t) {
    comprobar();
    pasos.push_back(paso("pausa", te::cola->cuenta));
  };
  consola.al_escribir = [&](std::string_view pieza) {
    comprobar();
    pasos.push_back(paso(std::string(pieza), te::cola->cuenta));
  };
  // On a thread of its own, so that a turn that never comes fails the test.
  ASSERT_TRUE(apoyo::en_hilos({[&] {
    turnos::mi_slot = 1;
    p.ciclo();
    p.ciclo();
    turnos::mi_slot = 2;
    for (int i = 0; i < 3; ++i) c.ciclo();
  }})) << "a turn never came";

  auto en = [](std::vector<std::string> pasos_del_turno, std::int32_t cuenta) {
    for (std::string& x : pasos_del_turno) x = paso(x, cuenta);
    return pasos_del_turno;
  };
  std::vector<std::string> esperados;
  for (auto&& parte : {en({"pausa", "    Producido: ", "1001", "\n"}, 0),
                       en({"pausa", "    Producido: ", "1002", "\n"}, 1),
                       en({"pausa", "Consumidor ", "1", " : ", "1001", "\n"}, 1),
                       en({"pausa", "Consumidor ", "1", " : ", "1002", "\n"}, 0)})
    esperados.insert(esperados.end(), parte.begin(), parte.end());
  EXPECT_EQ(pasos, esperados);
  EXPECT_EQ(fuera_de_turno.load(), 0) << "a pause or a piece outside the worker's turn";
  EXPECT_TRUE(te::c::esvacia(te::cola));
  EXPECT_EQ(te::siguiente.load(), 6);
}

// The pauses of each kind over 1 and 2 seconds, both of them, from a few seeds.
TEST_F(Ciclo, CadaTipoPausaUnoODosSegundosYAmbos) {
  te::iniciaestado(1, 1);
  std::set<std::int32_t> de_productor, de_consumidor;
  for (std::int64_t semilla : {1'700'000'000, 1'700'000'001, 1'700'000'002}) {
    reloj.ahora = semilla;
    te::productor p(1);
    te::consumidor c(1);
    p.preparar();
    c.preparar();
    p.sembrar();
    c.sembrar();
    ASSERT_TRUE(apoyo::en_hilos({[&] {
      for (int i = 0; i < 12; ++i) {
        turnos::mi_slot = 1;
        p.ciclo();
        de_productor.insert(reloj.pausas().back());
        turnos::mi_slot = 2;
        c.ciclo();
        de_consumidor.insert(reloj.pausas().back());
      }
    }})) << "a turn never came";
  }
  EXPECT_EQ(de_productor, (std::set<std::int32_t>{1, 2}));
  EXPECT_EQ(de_consumidor, (std::set<std::int32_t>{1, 2}));
  EXPECT_EQ(fuera_de_turno.load(), 0);
}

// A consumer whose turn finds the queue empty passes it at once: no pause, no line.
TEST_F(Ciclo, UnConsumidorPasaSinRuidoUnTurnoConLaColaVacia) {
  te::iniciaestado(0, 2);
  te::consumidor c(2);
  c.preparar();
  turnos::mi_slot = 2;
  for (int i = 0; i < 3; ++i) c.ciclo();
  turnos::mi_slot = 0;
  EXPECT_TRUE(consola.piezas().empty());
  EXPECT_TRUE(reloj.pausas().empty());
  EXPECT_EQ((*te::turno)[2].load(), 3);
  EXPECT_EQ(te::siguiente.load(), 4);
}

// A worker whose turn fails ends that turn all the same: the next number's
// holder gets in instead of waiting for ever.
TEST_F(Ciclo, UnTurnoQueFallaDejaPasarAlSiguiente) {
  te::iniciaestado(1, 1);
  te::productor p(1);
  te::consumidor c(1);
  p.preparar();
  c.preparar();
  consola.al_escribir = [](std::string_view) { throw std::runtime_error("consola rota"); };
  turnos::mi_slot = 1;
  EXPECT_THROW(p.ciclo(), std::runtime_error);
  consola.al_escribir = nullptr;
  ASSERT_EQ(te::siguiente.load(), 2);
  turnos::mi_slot = 2;
  c.ciclo();  // the queue is empty: the turn passes at once
  turnos::mi_slot = 0;
  EXPECT_EQ(te::siguiente.load(), 3);
}

// Producer 3's items: 3001 .. 3999, then 3000, 3001, ...
TEST_F(Ciclo, UnProductorNumeraSusItemsDesdeSuBase) {
  te::iniciaestado(3, 0);
  te::productor p(3);
  p.preparar();
  turnos::mi_slot = 3;
  for (int i = 0; i < 1001; ++i) p.ciclo();
  turnos::mi_slot = 0;
  std::vector<std::int32_t> items;
  while (!te::c::esvacia(te::cola)) {
    std::int32_t x = 0;
    te::c::extraer(te::cola, x);
    items.push_back(x);
  }
  ASSERT_EQ(items.size(), 1001u);
  EXPECT_EQ(items[0], 3001);
  EXPECT_EQ(items[998], 3999);
  EXPECT_EQ(items[999], 3000);
  EXPECT_EQ(items[1000], 3001);
}

// numero and siguiente wrap together from the largest 32-bit value to the
// smallest, and turns go on in order across it.
TEST_F(Ciclo, LosTurnosSiguenEnOrdenAlDarLaVuelta) {
  te::iniciaestado(2, 2);
  const std::int32_t inicio = maximo - 150;
  te::numero = inicio;
  te::siguiente = inicio;
  std::vector<trabajador> ts = {{true, 1, 100}, {true, 2, 100}, {false, 1, 100}, {false, 2, 100}};
  auto numeros = correr(ts);
  comprobar_corrida(ts, numeros, inicio);
  EXPECT_EQ(te::numero.load(), minimo + 249);
}

}  // namespace
