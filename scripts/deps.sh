#!/usr/bin/env bash
# Installs what Kelvray needs on a Debian 12 machine. Sourced by scripts/test and scripts/run.
# Asks dpkg first and runs apt-get only when something is missing.

KELVRAY_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libgl-dev qt6-translations-l10n
  sqlite3 libsqlite3-dev
  libcurl4-openssl-dev libicu-dev libsodium-dev
  fonts-wqy-microhei fonts-arphic-ukai fonts-arphic-uming fonts-liberation
  python3 python3-aiosmtpd openssl poppler-utils xvfb xauth xdotool alsa-utils
  mdbtools
  libreoffice-writer-nogui qt6-pdf-dev libtiff-dev efax network-manager network-manager-gnome
  libebook-contacts1.2-dev
  samba smbclient
  # a FUSE mount in the tests, standing for the desktop's mount of a LAN client's share
  bindfs
)

kelvray_missing_packages() {
  local p missing=()
  for p in "${KELVRAY_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]}"
}

kelvray_install_deps() {
  local missing
  missing=$(kelvray_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Kelvray needs these packages. Run as root:" >&2
    echo "  apt-get update && apt-get install -y $missing" >&2
    return 1
  fi
  echo "Installing: $missing"
  apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing || return 1
}

# kelvray_build TOP [TARGET...]: configures build/ (optimised, without debug information) and
# builds the targets named, or everything of the default build.
kelvray_build() {
  local top="$1"
  shift
  cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null || return 1
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$top/build" --parallel "$(nproc)" "${targets[@]}" || return 1
}
