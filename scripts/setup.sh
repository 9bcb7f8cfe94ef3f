#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need.
# As root the missing ones are installed with apt-get; otherwise the one command
# that would install them is printed and the script fails.
set -euo pipefail

packages=(cmake ninja-build g++ clang clang-format libgtest-dev libgmock-dev
          libbenchmark-dev tmux python3 time kitty xvfb xdotool)

# The fuzz build links clang's own sanitizer and fuzzer runtimes, which come
# in a package per clang version: the one of the distribution's default clang,
# as installed or as the package list names it.
clang_runtime() {
  local major=""
  if command -v clang >/dev/null 2>&1; then
    major=$(clang -dumpversion | cut -d. -f1)
  else
    major=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
  fi
  [ -n "$major" ] && echo "libclang-rt-$major-dev"
  return 0
}

missing_of() {
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$package"
    fi
  done
}

install() {
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q </dev/null
  apt-get install -y -q --no-install-recommends "$@" </dev/null
}

mapfile -t missing < <(missing_of "${packages[@]}")
if [ "$(id -u)" -eq 0 ]; then
  [ ${#missing[@]} -eq 0 ] || install "${missing[@]}"
  # Only now is the default clang there to say its version.
  runtime=$(clang_runtime)
  mapfile -t missing < <(missing_of "$runtime")
  [ ${#missing[@]} -eq 0 ] || install "${missing[@]}"
  exit 0
fi

runtime=$(clang_runtime)
if [ -z "$runtime" ]; then
  echo "The version of the default clang is unknown: install clang, then run this again." >&2
  exit 1
fi
mapfile -t -O ${#missing[@]} missing < <(missing_of "$runtime")
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Missing packages. Install them with:" >&2
echo "  sudo apt-get install -y ${missing[*]}" >&2
exit 1
