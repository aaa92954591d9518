# Shared by ./play and ./test.
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl1 libegl-mesa0
  libpng-dev zlib1g-dev libvorbis-dev libogg-dev libfreetype-dev fonts-dejavu-core libgtest-dev
  libbenchmark-dev)
# Only ./test needs these: clang and its libFuzzer for the fuzz targets, an X server for the window tests.
test_packages=(clang libclang-rt-14-dev xvfb)

# ensure_packages [more packages...]
ensure_packages() {
  local missing=()
  for p in "${packages[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build_config DIR BUILD_TYPE [cmake options...]
build_config() {
  local dir=$1 type=$2
  shift 2
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)"
}
