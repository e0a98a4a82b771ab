// File descriptors: writing a whole text and opening a file, the two steps
// that the console, the failure reports and the data file of readerswriters
// share. Safe to call from any task; neither throws.
#pragma once

#include <string_view>

namespace rt {

// Writes the whole text to fd, retrying interrupted and partial writes.
// Gives 0, or the errno of the write that failed.
int escribir_todo(int fd, std::string_view texto) noexcept;

// Opens ruta as open(2) does with the flags given and O_CLOEXEC, never onto
// descriptor 0, 1 or 2: were one of them closed, a later write to the console
// would otherwise land in the file. Gives the descriptor, or -1 with errno set.
int abrir(const char* ruta, int flags) noexcept;

}  // namespace rt
