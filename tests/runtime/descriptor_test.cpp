// File descriptors: a whole text written in one call, and files opened never
// onto a closed standard descriptor.
#include "descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

TEST(EscribirTodo, EscribeElTextoEnteroYDaCeroOElErrorDeLaEscritura) {
  int extremos[2];
  ASSERT_EQ(::pipe(extremos), 0);
  const std::string texto(10000, 'x');  // more than one small write may take
  EXPECT_EQ(rt::escribir_todo(extremos[1], texto), 0);
  ::close(extremos[1]);
  std::string llegado;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(extremos[0], buf, sizeof buf)) > 0) llegado.append(buf, static_cast<std::size_t>(n));
  ::close(extremos[0]);
  EXPECT_EQ(llegado, texto);

  EXPECT_EQ(rt::escribir_todo(-1, "x"), EBADF);
}

// A file to open, in a directory of its own, for one test.
class Abrir : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(::mkdtemp(dir_), nullptr);
    ruta_ = std::string(dir_) + "/f";
    const int fd = ::open(ruta_.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  void TearDown() override {
    ::unlink(ruta_.c_str());
    ::rmdir(dir_);
  }
  const char* ruta() const { return ruta_.c_str(); }

 private:
  char dir_[32] = "/tmp/descriptor-XXXXXX";
  std::string ruta_;
};

// With standard input, output or error closed, the file still takes a
// descriptor above them, and the closed one stays closed: a later write to
// that console fails instead of landing in the file.
TEST_F(Abrir, NuncaOcupaUnDescriptorEstandarCerrado) {
  std::fflush(nullptr);
  for (int estandar : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    const int guardado = ::dup(estandar);
    ASSERT_GE(guardado, 0);
    ::close(estandar);
    const int fd = rt::abrir(ruta(), O_WRONLY | O_TRUNC);
    const bool cerrado = ::fcntl(estandar, F_GETFD) == -1 && errno == EBADF;
    const int indicadores = ::fcntl(fd, F_GETFD);
    ::dup2(guardado, estandar);
    ::close(guardado);
    EXPECT_GT(fd, STDERR_FILENO) << "standard descriptor " << estandar;
    EXPECT_TRUE(cerrado) << "standard descriptor " << estandar;
    EXPECT_TRUE(indicadores & FD_CLOEXEC) << "standard descriptor " << estandar;
    ::close(fd);
  }
}

TEST_F(Abrir, UnFicheroQueNoExisteDaMenosUnoYElError) {
  errno = 0;
  EXPECT_EQ(rt::abrir((std::string(ruta()) + "-no").c_str(), O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
