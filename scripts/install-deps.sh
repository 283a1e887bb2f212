#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, once; as root it installs them,
# otherwise it prints the command to run.
set -euo pipefail
packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libvterm-dev libncurses-dev
  nasm dosbox fp-compiler fp-units-rtl clang libclang-rt-dev
  x11-xserver-utils xvfb python3 man-db groff-base ncurses-bin)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
    || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
