#!/usr/bin/env bash
# Installs the Debian 12 packages Jotwell needs to build, run and test.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    libxcb1-dev libxcb-keysyms1-dev libcurl4-openssl-dev
    fonts-dejavu-core python3 libssl3 ca-certificates
    breeze-icon-theme libqt6svg6
    xvfb xauth openbox trayer xdotool xclip x11-utils x11-xserver-utils wmctrl imagemagick
    desktop-file-utils xdg-utils shared-mime-info dpkg-dev libglib2.0-bin python3-gi
    gir1.2-glib-2.0 appstream man-db lintian
    dbus-daemon xdg-desktop-portal weston qt6-wayland xwayland wl-clipboard
    syncthing locales
    clang libclang-rt-14-dev llvm clang-format
)

if [ "${JOTWELL_SKIP_SETUP:-0}" = 1 ]; then
    exit 0
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${packages[@]}"
