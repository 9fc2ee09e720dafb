#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Quick no-op when everything is already present.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-image-formats-plugins
  libsqlite3-dev sqlite3
  libqrencode-dev libssl-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev libxslt1-dev
  xsltproc libxml2-utils poppler-utils zbar-tools
  python3 python3-aiosmtpd
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
