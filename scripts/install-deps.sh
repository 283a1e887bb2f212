#!/usr/bin/env bash
# Installs the Debian packages of the named lists in scripts/packages (build, test) that are
# missing, and says which; as root it installs them, otherwise it prints the command to run.
set -euo pipefail
here=$(dirname "$0")
packages=()
for list in "$@"; do
  while read -r package; do
    packages+=("$package")
  done < <(grep -v -e '^#' -e '^[[:space:]]*$' "$here/packages/$list.txt")
done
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
lists=()
for list in "$@"; do lists+=("scripts/packages/$list.txt"); done
echo "Installing ${#missing[@]} packages that ${lists[*]} name and this machine lacks:" >&2
echo "  ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# Another installation running at the same time is waited for, not failed on.
apt-get -o DPkg::Lock::Timeout=600 update
apt-get -o DPkg::Lock::Timeout=600 install -y "${missing[@]}"
