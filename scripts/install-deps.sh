#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running need.
# Idempotent: when every package is present it does nothing; otherwise it
# refreshes the package lists first and installs only the missing ones.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang-format
  # libraries under the platform stand-ins
  qt6-base-dev libxml2-dev libleptonica-dev libtiff-dev libopenjp2-7-dev
  libjpeg-dev libpng-dev libgif-dev libzbar-dev libzxing-dev libsane-dev libsane1
  libcurl4-openssl-dev libssl-dev uuid-dev zlib1g-dev
  # windows: the SVG icon engine for the bundled icons, the icon theme the
  # icons are first looked up in, and fonts: DejaVu for the interface,
  # Liberation as the metric-compatible stand-in of the faces the windows
  # name (Arial becomes Liberation Sans through fontconfig's aliases)
  libqt6svg6 adwaita-icon-theme fonts-dejavu-core fonts-liberation2
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  sane-utils zint qpdf poppler-utils python3 python3-pyftpdlib img2pdf
  libtiff-tools libxml2-utils openssl
  # the automation tests: a private session bus and its command-line client
  dbus-daemon libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
