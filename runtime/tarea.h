// Tasks: concurrently running activities, each on a thread of its own.
//
// A task type derives from tarea. Its creator makes the object on the heap
// (never freed) and starts it; the starter goes on only once the new task has
// finished preparar() (its set-up: its own variables made ready), and the task
// then runs ejecutar() on its own. What the starter wrote before the start is
// visible to the task.
//
// A failure (exception) that leaves preparar() or ejecutar() ends that task
// without a message; the other tasks go on, and the program's exit status
// becomes 1 if it ends by itself later (see programa.h).
//
// Every task carries a short diagnostic name, never printed; it becomes the
// thread's name (15 characters at most on Linux).
#pragma once

#include <condition_variable>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace rt {

// Whether a task keeps the program alive: every task does, but for servers
// that end by themselves with the program (the semaphores).
enum class clase { cliente, servidor_que_termina };

struct inicio;

class tarea {
 public:
  tarea(const tarea&) = delete;
  tarea& operator=(const tarea&) = delete;

  const std::string& nombre() const noexcept { return nombre_; }

 protected:
  tarea() = default;
  // Objects of task types are never destroyed while their thread may run;
  // the programs never destroy them at all.
  virtual ~tarea() = default;

  virtual void preparar() {}
  virtual void ejecutar() = 0;

 private:
  friend void arrancar(tarea&, std::string_view, clase);
  friend void arrancar_juntas(std::span<const inicio>);
  friend struct hilo_de_tarea;

  void lanzar(std::string_view nombre, clase c);  // starts the thread, does not wait
  void esperar_preparacion();
  void avisar_preparada();

  std::string nombre_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool preparada_ = false;  // guarded by mu_
};

// Starts t and returns once t has finished its set-up. Throws
// std::system_error when no thread can be made; t is then not started.
void arrancar(tarea& t, std::string_view nombre, clase c = clase::cliente);

// Starts every task first, then waits until each has finished its set-up.
struct inicio {
  tarea* t;
  std::string_view nombre;
  clase c;
};
void arrancar_juntas(std::span<const inicio> tareas);

// Makes a task of type T on the heap and starts it; the reference comes back
// once its set-up is done.
template <class T, class... Args>
T* crear(std::string_view nombre, Args&&... args) {
  T* t = new T(std::forward<Args>(args)...);
  try {
    arrancar(*t, nombre);
  } catch (...) {
    delete t;  // never started, so no thread refers to it
    throw;
  }
  return t;
}

}  // namespace rt
