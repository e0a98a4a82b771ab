# Sourced by run.sh and test.sh: makes sure the build tools and libraries are
# on this machine, installing them with apt-get where that is possible.
paquetes=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev)

falta() {
  command -v cmake >/dev/null && command -v g++ >/dev/null && command -v make >/dev/null || return 0
  [ -f /usr/include/gtest/gtest.h ] && [ -f /usr/include/benchmark/benchmark.h ] || return 0
  return 1
}

if falta; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "Installing build requirements: ${paquetes[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2 && apt-get install -y -qq "${paquetes[@]}" >&2 || {
      echo "error: could not install ${paquetes[*]}" >&2
      exit 1
    }
  else
    echo "error: missing build requirements; install: ${paquetes[*]}" >&2
    exit 1
  fi
fi
