// Internal to the runtime: the steps of the program's end, for programa().
#pragma once

namespace rt::detalle {

// The main procedure has returned or failed.
void fin_del_principal();

// Joins every task, also those started while it waits. True when none ended
// through a failure.
bool esperar_tareas();

}  // namespace rt::detalle
