/*
 * Passes the filter lock's iniciar to the shared producer-consumer main procedure.
 */
#include "peterson2n.h"
#include "productores_consumidores.h"
#include "programa.h"

namespace {

void principal() { productores_consumidores::principal(peterson2n::iniciar); }

}  // namespace

int main() { rt::programa("petersongroup", principal); }
