#!/usr/bin/env bash
# Installs every Debian package Tessary needs to build, run and test.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git lld
  qt6-base-dev libssl-dev zlib1g-dev libminizip-dev libarchive-dev liblzma-dev libbz2-dev libdeflate-dev
  libgtest-dev libgmock-dev
  librsvg2-bin  # draws the application icon's PNG sizes from its SVG
  # run
  7zip zip unzip par2 arj dmg2img xdg-utils xdg-user-dirs fonts-dejavu-core
  # pictures: the SVG image and icon plugins of Qt (SVG pictures, the application
  # icon), the icon theme behind the desktop's
  libqt6svg6 adwaita-icon-theme
  # test and benchmarks
  genisoimage xorriso libarchive-tools dbus-daemon locales python3 hyperfine time curl pigz
  tar gzip bzip2 xz-utils
  # the desktop entry checked; the real window driven under a virtual X display
  desktop-file-utils shared-mime-info xvfb xauth xdotool x11-utils imagemagick
  # a small window manager, so real mouse and keys meet windows as on a desktop
  openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A German locale lets the tests prove that number text never follows the
# process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "warning: could not build the de_DE.UTF-8 locale" >&2
fi
