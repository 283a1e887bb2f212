#!/bin/sh
# fetch_kernel.sh DIR: DIR/vmlinuz, the kernel of Debian's linux-image-amd64, downloaded with
# apt-get and unpacked with dpkg-deb; never installed. Kept for later runs.
set -eu
dir=$1
[ -s "$dir/vmlinuz" ] && exit 0
mkdir -p "$dir"
work=$(mktemp -d "$dir/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# apt-get drops its rights to the _apt user for downloads, which must be able to write here.
chmod 755 "$work"
chown _apt "$work" 2>/dev/null || true
# The metapackage names the versioned package that holds the kernel.
apt-get download -q linux-image-amd64
depends=$(dpkg-deb -f linux-image-amd64_*.deb Depends)
image=$(echo "$depends" | grep -o "linux-image-[^ ,]*-amd64" | head -n 1)
apt-get download -q "$image"
dpkg-deb -x "$image"_*.deb unpacked
mv unpacked/boot/vmlinuz-* "$dir/vmlinuz.new"
mv "$dir/vmlinuz.new" "$dir/vmlinuz"
echo "kernel: $image"
