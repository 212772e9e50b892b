#!/usr/bin/env bash
# Installs what Velmoran needs from Debian, builds it, then runs the program
# ("run") or every test ("test"). Works as root or as a user with sudo.
set -euo pipefail
mode=${1:-run}
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config clang clang-format libclang-rt-dev
          libssl-dev libcurl4-openssl-dev libicu-dev
          googletest libgtest-dev libbenchmark-dev
          qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libxkbcommon-dev
          fonts-noto-cjk lunar)
if ! dpkg -s "${packages[@]}" >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${packages[@]}"
fi

jobs=$(nproc)
# CI sets VELMORAN_WERROR=ON: a new warning fails it.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORAN_WERROR="${VELMORAN_WERROR:-OFF}"
cmake --build build -j"$jobs"

case "$mode" in
  run)  exec ./build/velmoran ;;
  test) cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" ;;
  *)    echo "usage: $0 run|test" >&2; exit 2 ;;
esac
