// main() of every test executable: module initialisation first, as a program
// has it, so that program-wide semaphores linked into a test are served.
#include <gtest/gtest.h>

#include "programa.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  rt::inicializar_modulos();
  return RUN_ALL_TESTS();
}

// Sanitizer settings of the test executables, whoever runs them. Tasks that
// have ended are joined only at a program's end, which a test process never
// reaches, so finished unjoined threads are expected here.
extern "C" const char* __tsan_default_options() {
  return "halt_on_error=1:report_thread_leaks=0:second_deadlock_stack=1:exitcode=66";
}
extern "C" const char* __asan_default_options() { return "detect_leaks=0:exitcode=86"; }
extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1:exitcode=87";
}
