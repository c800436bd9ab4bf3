#!/usr/bin/env bash
# Installs the Debian packages this project builds and runs with. Idempotent: quiet and quick when
# everything is already there. Extra groups by name: "bench" (benchmarks), "fuzz" (clang's
# fuzzer), "sanitize" (clang's sanitizer runtimes).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev
  libopencc-dev opencc
  libxml2-dev libsqlite3-dev libqt6sql6-sqlite libsodium-dev
  postgresql libqt6sql6-psql
  libgtest-dev libgmock-dev
  libcurl4-openssl-dev libcpp-httplib-dev libzip-dev zipcmp zipmerge ziptool
  fonts-noto-cjk
  chromium
  poppler-utils
  libgrpc++-dev protobuf-compiler-grpc protobuf-compiler libprotobuf-dev openssl
)
for group in "$@"; do
  case "$group" in
    bench) packages+=(libbenchmark-dev python3) ;;
    fuzz | sanitize) packages+=(clang libclang-rt-14-dev llvm) ;;
    *) echo "install-deps.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
