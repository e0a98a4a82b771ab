/*
 * Starts a table of five philosophers as the program diningtable.
 */
#include "filosofos.h"
#include "programa.h"

namespace {

void principal() { filosofos::iniciar(5); }

}  // namespace

int main() { rt::programa("diningtable", principal); }
