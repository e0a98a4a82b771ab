#include "cola_dinamica.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <vector>

// Heap blocks this thread holds through new, so that the tests can see what
// each operation allocates and frees. Under AddressSanitizer a double or wrong
// free, or a read of a freed node, stops the test as well.
namespace {
thread_local std::int64_t bloques = 0;
}  // namespace

// Out of line, so that the compiler pairs no inlined free with a new expression.
[[gnu::noinline]] void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  ++bloques;
  return p;
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (!p) return;
  --bloques;
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using c = cola_dinamica::cola_dinamica<std::int32_t>;
using cola_dinamica::referencia_nula;

constexpr std::int32_t menor = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t mayor = std::numeric_limits<std::int32_t>::max();

// Blocks gained (positive) or given back (negative) while f runs.
std::int64_t balance(const std::function<void()>& f) {
  const std::int64_t antes = bloques;
  f();
  return bloques - antes;
}

// The record's invariants: cuenta is the length of the chain from primero,
// primero is null exactly when cuenta is 0, and while cuenta is above 0
// ultimo is the chain's last node.
void invariantes(const c::cola* q) {
  ASSERT_NE(q, nullptr);
  std::int32_t nodos = 0;
  const c::nodo* fin = nullptr;
  for (const c::nodo* n = q->primero; n; n = n->sig) {
    fin = n;
    ++nodos;
  }
  EXPECT_EQ(q->cuenta, nodos);
  EXPECT_EQ(q->primero == nullptr, q->cuenta == 0);
  if (q->cuenta > 0) {
    EXPECT_EQ(q->ultimo, fin);
  }
}

std::vector<std::int32_t> contenido(const c::cola* q) {
  std::vector<std::int32_t> v;
  for (const c::nodo* n = q->primero; n; n = n->sig) v.push_back(n->dato);
  return v;
}

// A queue made for one test and released at its end.
class ColaDinamica : public testing::Test {
 protected:
  void SetUp() override { c::inicializar(cola); }
  void TearDown() override {
    if (cola) c::borrar(cola);
  }
  c::cola* cola = nullptr;
};

TEST_F(ColaDinamica, NuevaEstaVaciaYNoTieneCabezaQueLeerNiExtraer) {
  EXPECT_EQ(cola->cuenta, 0);
  EXPECT_EQ(cola->primero, nullptr);
  EXPECT_EQ(cola->ultimo, nullptr);
  EXPECT_TRUE(c::esvacia(cola));

  EXPECT_THROW(c::leer(cola), referencia_nula);
  std::int32_t x = 42;
  c::cola* antes = cola;
  EXPECT_THROW(c::extraer(cola, x), referencia_nula);
  EXPECT_EQ(x, 42);
  EXPECT_EQ(cola, antes);
  EXPECT_EQ(cola->cuenta, 0);
  EXPECT_TRUE(c::esvacia(cola));
}

// A script of appends (mete) and removals (saca, with the element expected),
// run on a new queue; after every step the invariants hold, insertar has made
// exactly one block and extraer has freed exactly one.
struct paso {
  enum { mete, saca } que;
  std::int32_t valor;
};
struct guion {
  std::string nombre;
  std::vector<paso> pasos;
};
void PrintTo(const guion& g, std::ostream* os) { *os << g.nombre; }

class Guiones : public ColaDinamica, public testing::WithParamInterface<guion> {};

TEST_P(Guiones, SaleCadaElementoEnElOrdenEnQueEntro) {
  std::vector<std::int32_t> esperados;  // what the queue should hold, oldest first
  for (const paso& p : GetParam().pasos) {
    if (p.que == paso::mete) {
      c::cola* antes = cola;
      EXPECT_EQ(balance([&] { c::insertar(cola, p.valor); }), 1);
      EXPECT_EQ(cola, antes);
      esperados.push_back(p.valor);
      EXPECT_EQ(cola->ultimo->dato, p.valor);
    } else {
      c::cola* antes = cola;
      std::int32_t x = 0;
      EXPECT_EQ(balance([&] { c::extraer(cola, x); }), -1);
      EXPECT_EQ(cola, antes);
      EXPECT_EQ(x, p.valor);
      esperados.erase(esperados.begin());
    }
    invariantes(cola);
    EXPECT_EQ(contenido(cola), esperados);
    EXPECT_EQ(c::esvacia(cola), esperados.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    ColaDinamica, Guiones,
    testing::Values(
        guion{"PrimeroEnEntrarPrimeroEnSalir",
              {{paso::mete, 1}, {paso::mete, 2}, {paso::mete, 3},
               {paso::saca, 1}, {paso::saca, 2}, {paso::saca, 3}}},
        // Emptied, the queue keeps a stale ultimo; the next insertar must
        // make its node the head instead of following it.
        guion{"SeRellenaTrasVaciarse",
              {{paso::mete, 1}, {paso::saca, 1},
               {paso::mete, 2}, {paso::mete, 3}, {paso::saca, 2}, {paso::saca, 3},
               {paso::mete, 4}, {paso::saca, 4}}},
        guion{"EntradasYSalidasAlternas",
              {{paso::mete, 1}, {paso::mete, 2}, {paso::saca, 1}, {paso::mete, 3},
               {paso::saca, 2}, {paso::mete, 4}, {paso::saca, 3}, {paso::saca, 4}}},
        guion{"LosElementosSeCopianEnteros",
              {{paso::mete, menor}, {paso::mete, -1}, {paso::mete, 0}, {paso::mete, mayor},
               {paso::mete, -7}, {paso::saca, menor}, {paso::saca, -1}, {paso::saca, 0},
               {paso::saca, mayor}, {paso::saca, -7}}}),
    [](const testing::TestParamInfo<guion>& i) { return i.param.nombre; });

TEST_F(ColaDinamica, LeerDevuelveLaCabezaSinCambiarNada) {
  c::insertar(cola, 7);
  c::insertar(cola, 8);
  const c::nodo* primero = cola->primero;
  const c::nodo* ultimo = cola->ultimo;
  for (int i = 0; i < 3; ++i) {
    std::int32_t x = 0;
    EXPECT_EQ(balance([&] { x = c::leer(cola); }), 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(balance([&] { EXPECT_FALSE(c::esvacia(cola)); }), 0);
  }
  EXPECT_EQ(cola->cuenta, 2);
  EXPECT_EQ(cola->primero, primero);
  EXPECT_EQ(cola->ultimo, ultimo);
  EXPECT_EQ(contenido(cola), (std::vector<std::int32_t>{7, 8}));
}

TEST_F(ColaDinamica, VaciadaNoTieneCabezaQueLeerNiExtraer) {
  c::insertar(cola, 5);
  std::int32_t x = 0;
  c::extraer(cola, x);
  x = 42;
  EXPECT_THROW(c::leer(cola), referencia_nula);
  EXPECT_EQ(balance([&] { EXPECT_THROW(c::extraer(cola, x), referencia_nula); }), 0);
  EXPECT_EQ(x, 42);
  EXPECT_EQ(cola->cuenta, 0);
  EXPECT_EQ(cola->primero, nullptr);
}

TEST_F(ColaDinamica, InicializarSobreUnaColaLlenaDaOtraNuevaYDejaLaVieja) {
  c::insertar(cola, 1);
  c::insertar(cola, 2);
  c::cola* vieja = cola;
  const c::nodo* primero = vieja->primero;
  const c::nodo* ultimo = vieja->ultimo;

  EXPECT_EQ(balance([&] { c::inicializar(cola); }), 1);  // the new record; nothing freed

  ASSERT_NE(cola, vieja);
  EXPECT_EQ(cola->cuenta, 0);
  EXPECT_EQ(cola->primero, nullptr);
  EXPECT_EQ(cola->ultimo, nullptr);
  EXPECT_EQ(vieja->cuenta, 2);
  EXPECT_EQ(vieja->primero, primero);
  EXPECT_EQ(vieja->ultimo, ultimo);
  EXPECT_EQ(contenido(vieja), (std::vector<std::int32_t>{1, 2}));
  c::borrar(vieja);
}

// Every operation but inicializar, on a null reference: it throws, the
// reference stays null, the caller's element is untouched, nothing is freed.
struct con_nula {
  std::string nombre;
  std::function<void(c::cola*&, std::int32_t&)> llamar;
};
void PrintTo(const con_nula& n, std::ostream* os) { *os << n.nombre; }

class ConReferenciaNula : public testing::TestWithParam<con_nula> {};

TEST_P(ConReferenciaNula, FallaSinCambiarNada) {
  c::cola* cola = nullptr;
  std::int32_t x = 42;
  std::int64_t b = balance([&] { EXPECT_THROW(GetParam().llamar(cola, x), referencia_nula); });
  EXPECT_GE(b, 0);
  EXPECT_EQ(cola, nullptr);
  EXPECT_EQ(x, 42);
}

INSTANTIATE_TEST_SUITE_P(
    ColaDinamica, ConReferenciaNula,
    testing::Values(
        con_nula{"Esvacia", [](c::cola*& q, std::int32_t&) { c::esvacia(q); }},
        con_nula{"Insertar", [](c::cola*& q, std::int32_t&) { c::insertar(q, 9); }},
        con_nula{"Leer", [](c::cola*& q, std::int32_t& x) { x = c::leer(q); }},
        con_nula{"Extraer", [](c::cola*& q, std::int32_t& x) { c::extraer(q, x); }},
        con_nula{"Borrar", [](c::cola*& q, std::int32_t&) { c::borrar(q); }}),
    [](const testing::TestParamInfo<con_nula>& i) { return i.param.nombre; });

// borrar gives back the record and every node, whatever the queue holds, and
// hands null back.
struct por_borrar {
  std::string nombre;
  std::vector<std::int32_t> metidos;
  int sacados;
};
void PrintTo(const por_borrar& b, std::ostream* os) { *os << b.nombre; }

class Borrar : public testing::TestWithParam<por_borrar> {};

TEST_P(Borrar, LiberaTodoYDevuelveNula) {
  std::int64_t antes = bloques;
  c::cola* cola = nullptr;
  c::inicializar(cola);
  for (std::int32_t v : GetParam().metidos) c::insertar(cola, v);
  for (int i = 0; i < GetParam().sacados; ++i) {
    std::int32_t x;
    c::extraer(cola, x);
  }
  c::borrar(cola);
  EXPECT_EQ(cola, nullptr);
  EXPECT_EQ(bloques, antes);
}

INSTANTIATE_TEST_SUITE_P(
    ColaDinamica, Borrar,
    testing::Values(por_borrar{"Nueva", {}, 0},
                    por_borrar{"ConUno", {1}, 0},
                    por_borrar{"ConVarios", {1, 2, 3, 4}, 0},
                    por_borrar{"VaciadaConUltimoCaducado", {1, 2}, 2},
                    por_borrar{"VaciadaAMedias", {1, 2, 3}, 1}),
    [](const testing::TestParamInfo<por_borrar>& i) { return i.param.nombre; });

// cuenta moves without an overflow test: past its largest value it wraps to
// the most negative one, where esvacia, a signed test, reads the queue as
// empty, and extraer brings it back.
TEST(ColaDinamicaCuenta, DaLaVueltaEnAmbosSentidos) {
  c::cola* cola = nullptr;
  c::inicializar(cola);
  c::insertar(cola, 1);
  cola->cuenta = mayor;  // as if 2^31 - 2 more elements sat before the tail

  c::insertar(cola, 2);
  EXPECT_EQ(cola->cuenta, menor);
  EXPECT_TRUE(c::esvacia(cola));

  std::int32_t x = 0;
  c::extraer(cola, x);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(cola->cuenta, mayor);
  EXPECT_EQ(c::leer(cola), 2);
  c::borrar(cola);
}

// insertar follows ultimo only once it has tested it, as every operation does
// with every reference it follows.
TEST(ColaDinamicaRegistroRoto, InsertarNoSigueUnUltimoNulo) {
  c::cola* cola = nullptr;
  c::inicializar(cola);
  c::insertar(cola, 1);
  c::nodo* cabeza = cola->primero;
  cola->ultimo = nullptr;

  EXPECT_THROW(c::insertar(cola, 2), referencia_nula);
  EXPECT_EQ(cola->cuenta, 1);
  EXPECT_EQ(cola->primero, cabeza);
  EXPECT_EQ(cabeza->sig, nullptr);
  EXPECT_EQ(cola->ultimo, nullptr);
  c::borrar(cola);
}

}  // namespace
