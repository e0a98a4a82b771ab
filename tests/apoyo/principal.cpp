// main() of every test executable: module initialisation first, as a program
// has it, so that program-wide semaphores linked into a test are served.
#include <gtest/gtest.h>

#include "programa.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  rt::inicializar_modulos();
  return RUN_ALL_TESTS();
}
