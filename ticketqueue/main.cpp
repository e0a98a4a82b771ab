/*
 * Runs the ticket-ordered producers and consumers by handing their iniciar to
 * productores_consumidores::principal.
 */
#include "productores_consumidores.h"
#include "programa.h"
#include "turnodeespera.h"

namespace {
void principal() { productores_consumidores::principal(turnodeespera::iniciar); }
}  // namespace

int main() { rt::programa("ticketqueue", principal); }
