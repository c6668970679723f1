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

# Wanted where Debian has them: 32-bit x86 builds of tools/compat.sh.
optional=()
[[ "$(dpkg --print-architecture 2>/dev/null)" == amd64 ]] && optional+=(g++-multilib)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
has_candidate() { local policy; policy="$(apt-cache policy "$1" 2>/dev/null)"; [[ "$policy" =~ Candidate:\ [^\(] ]]; }

missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
missing_optional=()
for p in "${optional[@]}"; do
    installed "$p" || missing_optional+=("$p")
done
[[ ${#missing[@]} -eq 0 && ${#missing_optional[@]} -eq 0 ]] && exit 0

sudo_cmd=()
[[ "$(id -u)" -eq 0 ]] || sudo_cmd=(sudo)
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "setup: installing ${missing[*]}" >&2
    "${sudo_cmd[@]}" apt-get update -q >&2
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi
# Without the package lists' say-so nothing is tried, so a later run does not update them again.
for p in "${missing_optional[@]}"; do
    has_candidate "$p" || continue
    echo "setup: installing $p" >&2
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "$p" >&2 \
        || echo "setup: $p could not be installed; the builds that need it are skipped" >&2
done
