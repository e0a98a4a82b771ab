// First-in-first-out queue of elements: a singly linked chain of heap nodes
// under a heap record, reached through a reference (cola*) that is null until
// inicializar.
//
// Not thread-safe: it takes no lock; every program guards its queue with its
// own exclusion protocol, which must also order each operation after the one
// before it.
//
// inicializar, insertar, extraer and borrar take the reference in-out and hand
// it back in the same variable. Following a null reference (a null queue, or
// the head of an empty one) throws referencia_nula with nothing changed.
// Every operation takes constant time, except borrar, which frees the chain.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace cola_dinamica {

class referencia_nula : public std::logic_error {
 public:
  referencia_nula() : std::logic_error("referencia nula en la cola") {}
};

template <class elemento>
struct cola_dinamica {
  struct nodo {
    elemento dato;
    nodo* sig;
  };

  struct cola {
    std::int32_t cuenta;
    nodo* primero;
    nodo* ultimo;  // meaningful only while cuenta is above 0: extraer leaves it stale
  };

  // The reference comes back referring to a new empty queue; whatever it
  // referred to before is left untouched.
  static void inicializar(cola*& q) { q = new cola{0, nullptr, nullptr}; }

  static bool esvacia(const cola* q) { return no_nula(q)->cuenta <= 0; }

  static void insertar(cola*& q, const elemento& e) {
    nodo* n = new nodo{e, nullptr};  // allocated first: a null queue leaves it unlinked
    no_nula(q);
    if (q->cuenta == 0) q->primero = n;
    else no_nula(q->ultimo)->sig = n;
    q->ultimo = n;
    q->cuenta = paso(q->cuenta, 1);
  }

  static elemento leer(const cola* q) { return no_nula(no_nula(q)->primero)->dato; }

  static void extraer(cola*& q, elemento& e) {
    nodo* n = no_nula(no_nula(q)->primero);
    e = n->dato;
    q->primero = n->sig;
    q->cuenta = paso(q->cuenta, -1);
    delete n;
  }

  // Frees the record and every node; the reference comes back null.
  static void borrar(cola*& q) {
    for (nodo* n = no_nula(q)->primero; n;) delete std::exchange(n, n->sig);
    delete q;
    q = nullptr;
  }

 private:
  // cuenta moves without an overflow test; past either end of its range it
  // wraps around instead of being undefined.
  static std::int32_t paso(std::int32_t cuenta, std::int32_t d) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(cuenta) + static_cast<std::uint32_t>(d));
  }

  template <class T>
  static T* no_nula(T* p) {
    if (!p) throw referencia_nula();
    return p;
  }
};

}  // namespace cola_dinamica
