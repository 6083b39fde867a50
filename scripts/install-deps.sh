#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the main job need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config binutils
  libfmt-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgif-dev libtiff-dev libjpeg62-turbo-dev libpng-dev
  # independent readers of the image files the imaging layer writes
  imagemagick libmagickcore-6.q16-6-extra libreoffice-draw-nogui
  libzip-dev libpugixml-dev libxlsxwriter-dev python3-openpyxl python3-pil
  # independent readers of the documents the office host writes; LibreOffice loads
  # workbooks only with its spreadsheet module
  python3-docx libreoffice-writer-nogui libreoffice-calc-nogui poppler-utils
  clang libclang-rt-14-dev
  python3
  # the Python binding (apps/python): built for Debian's python3, tested with pytest; PyVISA
  # with its pure-Python backend for the waveform benchmark's comparison
  python3-dev pybind11-dev python3-numpy python3-pytest python3-pyvisa python3-pyvisa-py
)

missing=()
for p in "${packages[@]}"; do
  # Read whole, not piped into grep -q: with pipefail an early-closing grep could fail the
  # pipeline and make an installed package look missing.
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
