#!/usr/bin/env bash
# Obtains Dear ImGui 1.92.x sources and prints the directory that holds imgui.h.
#   tools/fetch_imgui.sh DEST_DIR
# Order: $IMGUI_DIR when set; a copy already unpacked under DEST_DIR; Debian's
# imgui source package (unstable) fetched under a private apt configuration;
# a shallow clone of the official repository at a 1.92 tag.
set -euo pipefail

dest="${1:?usage: fetch_imgui.sh DEST_DIR}"
mkdir -p "$dest"
dest="$(cd "$dest" && pwd)"

check_version() {
    local dir="$1" num
    num="$(sed -n 's/^#define IMGUI_VERSION_NUM[[:space:]]*\([0-9]*\).*/\1/p' "$dir/imgui.h" | head -n1)"
    if [[ -z "$num" || "$num" -lt 19200 || "$num" -ge 19300 ]]; then
        echo "fetch_imgui: Dear ImGui in $dir has IMGUI_VERSION_NUM '${num:-unknown}', but a 1.92.x release (19200..19299) is required" >&2
        exit 1
    fi
}

if [[ -n "${IMGUI_DIR:-}" ]]; then
    [[ -f "$IMGUI_DIR/imgui.h" ]] || { echo "fetch_imgui: IMGUI_DIR=$IMGUI_DIR holds no imgui.h" >&2; exit 1; }
    check_version "$IMGUI_DIR"
    echo "$IMGUI_DIR"
    exit 0
fi

# Prints the unpacked copy under DEST_DIR and ends the script, when there is one.
use_unpacked() {
    local dir
    for dir in "$dest"/imgui-*/; do
        if [[ -f "$dir/imgui.h" ]]; then
            check_version "${dir%/}"
            echo "${dir%/}"
            exit 0
        fi
    done
}

# Reuse what an earlier run unpacked: no network on a second run.
use_unpacked

# The Debian mirror this machine's own apt configuration already uses.
system_debian_mirror() {
    {
        sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | tr ' ' '\n'
        sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]*\).*/\2/p' \
            /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null
    } | grep -E '^https?://.*/debian/?$' | head -n1
}

fetch_debian() {
    command -v apt-get >/dev/null || return 1
    local root="$dest/apt"
    mkdir -p "$root/etc/apt.conf.d" "$root/etc/preferences.d" "$root/etc/sources.list.d" \
             "$root/state/lists/partial" "$root/cache/archives/partial" "$root/download"
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    [[ -f "$keyring" ]] || return 1
    local mirror
    mirror="$(system_debian_mirror)"
    [[ -n "$mirror" ]] || return 1
    echo "deb-src [signed-by=$keyring] $mirror unstable main" > "$root/etc/sources.list"
    # The archive's signature is still verified; only the Valid-Until date is
    # relaxed, since mirrors and snapshots can lag behind the clock.
    cat > "$root/apt.conf" <<CONF
Dir::Etc "$root/etc";
Dir::Etc::sourcelist "$root/etc/sources.list";
Dir::Etc::sourceparts "$root/etc/sources.list.d";
Dir::Etc::parts "$root/etc/apt.conf.d";
Dir::Etc::preferencesparts "$root/etc/preferences.d";
Dir::State "$root/state";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$root/cache";
Acquire::Languages "none";
Acquire::Check-Valid-Until "false";
APT::Sandbox::User "root";
CONF
    APT_CONFIG="$root/apt.conf" apt-get -q update >&2 || return 1
    (cd "$root/download" && APT_CONFIG="$root/apt.conf" apt-get -q source --download-only imgui >&2) || return 1
    local orig
    orig="$(ls "$root/download"/imgui_*.orig.tar.* 2>/dev/null | head -n1)"
    [[ -n "$orig" ]] || return 1
    tar -xf "$orig" -C "$dest" >&2 || return 1
}

fetch_git() {
    command -v git >/dev/null || return 1
    local tag
    tag="$(git ls-remote --tags --refs https://github.com/ocornut/imgui.git 'v1.92*' 2>/dev/null \
           | sed 's|.*refs/tags/||' | sort -V | tail -n1)"
    [[ -n "$tag" ]] || return 1
    git clone -q --depth 1 --branch "$tag" https://github.com/ocornut/imgui.git "$dest/imgui-${tag#v}" >&2
}

if ! fetch_debian && ! fetch_git; then
    echo "fetch_imgui: could not obtain Dear ImGui 1.92 (set IMGUI_DIR to a local copy)" >&2
    exit 1
fi

use_unpacked
echo "fetch_imgui: no imgui.h found after fetching" >&2
exit 1
