#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Safe to run again; works as root or through sudo.
set -euo pipefail

packages=(
    cmake g++ make pkg-config git
    libcxx-serial-dev
    libcairo2-dev libpng-dev fonts-crosextra-carlito
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev
    xvfb xdotool x11-apps imagemagick libxtst-dev libx11-dev libxext-dev libxi-dev libxdamage-dev
    clang-format clang libclang-rt-14-dev
    librtmidi-dev librtaudio-dev jackd2 libjack-jackd2-dev
    dpkg-dev lintian appstream desktop-file-utils man-db file
    locales  # what localedef reads: the tests compile de_DE.UTF-8 for themselves
    libboost1.81-dev libqrencode-dev  # the web remote: HTTP and WebSocket, its link's QR code
    chromium chromium-driver python3-selenium python3-websocket zbar-tools iproute2 systemd
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages present"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "setup: need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
