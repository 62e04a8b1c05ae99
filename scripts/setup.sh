#!/usr/bin/env bash
# Installs what building, testing and playing need on Debian 12. Safe to run again: it only
# calls apt when a package is missing.
set -euo pipefail

packages=(
    # build and test
    cmake ninja-build g++ pkg-config
    libgtest-dev googletest libbenchmark-dev
    nlohmann-json3-dev libbox2d-dev
    # web build and running its tests
    emscripten nodejs
    # desktop window, drawing, screenshots, font
    libglfw3-dev libgles-dev libgl-dev libstb-dev fonts-dejavu-core
    # drawing smoke tests: virtual X display, headless browser
    xvfb xauth chromium chromium-driver
)

missing=()
for pkg in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    if [[ "$status" != "installed" ]]; then
        missing+=("$pkg")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "setup: all ${#packages[@]} packages present"
    exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    # Ask for a password only when someone is there to type it.
    if [[ -t 0 ]]; then as_root=(sudo); else as_root=(sudo -n); fi
else
    echo "setup: missing packages (${missing[*]}) and neither root nor sudo" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}"
apt_opts=(-y -q -o DPkg::Lock::Timeout=600)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_opts[@]}" update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get "${apt_opts[@]}" install --no-install-recommends "${missing[@]}"
