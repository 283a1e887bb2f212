#!/usr/bin/env bash
# Takes the README's pictures: paledit in a real xterm on a virtual X display, driven by
# real key presses. Writes docs/main-screen.png and docs/edited-palette.png.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(xterm xvfb imagemagick xdotool)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
    || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Install them with: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target paledit >/dev/null

display=:77
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1

xterm -geometry 80x25+0+0 -fa 'DejaVu Sans Mono' -fs 12 -bg black -fg grey -title paledit \
  -e build/paledit &
xterm_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^paledit$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "xterm did not come up" >&2; exit 1; }
sleep 1

shoot() { import -window "$window" "docs/$1.png"; echo "docs/$1.png"; }
# Real key presses through the XTEST extension: xterm ignores synthetic events sent to a
# window, and allowing them would switch off its palette control.
keys() {
  xdotool windowfocus "$window" 2>/dev/null || true
  for key in "$@"; do xdotool key "$key" 2>/dev/null; sleep 0.05; done
  sleep 0.5
}

shoot main-screen
# Colour 1 (blue) towards violet: more red, then the green slider down a little.
keys Delete Left Left Left Left Left Left Left Left Left Left Left Left Left Left Left Left Left Left Left Left
keys Down Left Left Left Left Left Left Left Left Left Left
shoot edited-palette
keys F10
wait "$xterm_pid" 2>/dev/null || true
