#!/usr/bin/env bash
# Installs every Debian package the build and the tests need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build lld pkg-config python3
  libluajit-5.1-dev luajit libtolua++5.1-dev lua-socket-dev
  zlib1g-dev libcurl4-openssl-dev curl rapidjson-dev libminizip-dev
  libglew-dev libglfw3-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri x11-utils imagemagick xdotool libx11-dev
  clang libclang-rt-14-dev python3-websockets
  libtinyxml2-dev
  libchipmunk-dev
  libwebsockets-dev libssl-dev openssl libc-ares-dev
  libopenal-dev libsndfile1-dev
  libpng-dev
  libbullet-dev
  valgrind
  iproute2
  librecast-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
