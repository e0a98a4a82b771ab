/*
 * Runs the two producers that alternate under Peterson's lock.
 */
#include "peterson2p.h"
#include "programa.h"

namespace {

void principal() { peterson2p::iniciar(); }

}  // namespace

int main() { rt::programa("petersonpair", principal); }
