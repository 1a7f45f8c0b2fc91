#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Safe to run again: when every
# package is already present it does nothing, without touching the network.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core
  libgl-dev libgl1-mesa-dri libegl1 libegl-mesa0
  libstb-dev libbullet-dev libsqlite3-dev nlohmann-json3-dev libpugixml-dev
  libcurl4-openssl-dev libcpp-httplib-dev libglm-dev libcli11-dev libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev
  clang-16 libclang-rt-16-dev
  python3 xvfb
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libcpp-httplib-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
