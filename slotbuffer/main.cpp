/*
 * Runs the shared question-asking procedure under the runtime, starting the one-slot buffer's
 * workers.
 */
#include "consuproducsemaforo.h"
#include "productores_consumidores.h"
#include "programa.h"

namespace {
void principal() { productores_consumidores::principal(consuproducsemaforo::iniciar); }
}  // namespace

int main() { rt::programa("slotbuffer", principal); }
