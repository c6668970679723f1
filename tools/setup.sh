#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the examples need,
# when any is missing. Needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
    cmake g++ clang ninja-build pkg-config git xz-utils ca-certificates
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev xvfb x11-apps x11-utils xauth imagemagick
    libosmesa6-dev libclang-rt-14-dev libobjc-12-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}" >&2
sudo_cmd=()
[[ "$(id -u)" -eq 0 ]] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -q >&2
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
