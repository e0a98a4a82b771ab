// queuebuffer as a whole, run as a child process.
#include <gtest/gtest.h>

#include "respuestas.h"

namespace {

class Respuestas : public testing::TestWithParam<respuestas::caso> {};

TEST_P(Respuestas, TerminaSolo) { respuestas::comprobar(RUTA_QUEUEBUFFER, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Queuebuffer, Respuestas, testing::ValuesIn(respuestas::casos),
                         respuestas::nombre);

}  // namespace
