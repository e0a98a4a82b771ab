// Tasks: concurrently running activities, each on a thread of its own.
//
// A task type derives from tarea. Its creator makes the object on the heap
// (never freed) and starts it; the starter goes on only once the new task has
// finished preparar() (its set-up: its own variables made ready), and the task
// then runs ejecutar() on its own. What the starter wrote before the start is
// visible to the task.
//
// A failure (exception) that leaves preparar() or ejecutar() ends that task,
// without a message unless it is a fallo_con_aviso; the other tasks go on, and
// the program's exit status becomes 1 if it ends by itself later (programa.h).
//
// Every task carries a short diagnostic name, never printed; it becomes the
// thread's name (15 characters at most on Linux).
#pragma once

#include <condition_variable>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace rt {

// What ends a task's share in the program's life. Every task keeps the
// program alive until its run returns (fin::propio), but for servers that end
// with the program (the semaphores): they end by themselves once the main
// procedure has returned or failed and no other task is left.
enum class fin { propio, con_el_programa };

// A failure that the task reports as it ends, with one line on standard error:
// the program's name, ": " and what(). Any other failure ends a task silently.
class fallo_con_aviso : public std::system_error {
 public:
  using std::system_error::system_error;
};

struct inicio;

class tarea {
 public:
  tarea(const tarea&) = delete;
  tarea& operator=(const tarea&) = delete;

  const std::string& nombre() const noexcept { return nombre_; }

 protected:
  explicit tarea(fin f = fin::propio) noexcept : fin_(f) {}
  // Objects of task types are never destroyed while their thread may run;
  // the programs never destroy them at all.
  virtual ~tarea() = default;

  virtual void preparar() {}
  virtual void ejecutar() = 0;

 private:
  friend void arrancar(tarea&, std::string_view);
  friend void arrancar_juntas(std::span<const inicio>);

  void lanzar(std::string_view nombre);  // starts the thread, does not wait
  void cuerpo();                         // the thread's whole life
  void esperar_preparacion();
  void avisar_preparada();

  const fin fin_;
  std::string nombre_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool preparada_ = false;  // guarded by mu_
};

// Starts t and returns once t has finished its set-up. Throws
// std::system_error when no thread can be made; t is then not started.
void arrancar(tarea& t, std::string_view nombre);

// Starts every task first, then waits until each has finished its set-up.
struct inicio {
  tarea* t;
  std::string_view nombre;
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
