#!/usr/bin/env bash
# Installs the Debian packages the build needs. Quick and silent when everything is there;
# runs one `apt-get update` only when something is missing. Needs root (or sudo) to install.
set -euo pipefail

packages=(
  # tool chain
  g++ clang lld cmake ninja-build ccache python3 pkg-config
  # tests, benchmarks, fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev libfuzzer-14-dev libclang-rt-14-dev
  # libraries the engine calls
  zlib1g-dev libssl-dev libzstd-dev lzma-dev nlohmann-json3-dev libcurl4-openssl-dev libasio-dev
  libsodium-dev libflatbuffers-dev liblzma-dev
  libastcenc-dev
  libstb-dev
  libfreetype-dev libharfbuzz-dev libicu-dev fonts-dejavu-core unicode-data
  fonts-noto-color-emoji
  libsodium-dev
  # OpenGL ES on Mesa without a window (EGL), for the GL device and its image tests
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libspirv-cross-c-shared-dev glslang-tools spirv-tools
  # a window, its input and its sound device (SDL2), and a virtual X server for the window tests
  libsdl2-dev xvfb xauth
  # sound decoding: Ogg Vorbis, WAV and FLAC
  libvorbis-dev libsndfile1-dev
  # reference libraries the benchmarks compare against
  libprotobuf-dev rapidjson-dev libsimdjson-dev libglm-dev
  # content tools (flatc makes the layout documents of content/ui)
  flatbuffers-compiler
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
run_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@";
  elif command -v sudo >/dev/null; then sudo "$@";
  else echo "install-deps: need root to install ${missing[*]}" >&2; exit 1; fi
}
export DEBIAN_FRONTEND=noninteractive
run_root apt-get update -q
run_root apt-get install -y -q --no-install-recommends "${missing[@]}"
