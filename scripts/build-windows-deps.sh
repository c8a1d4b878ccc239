#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds, once, what the Windows build links against, for x86_64-w64-mingw32 with the project's
# toolchain file: a static Qt 6 (qtbase: Core, Gui, Widgets, Test, the windows and offscreen
# platform plugins, bundled third-party libraries) from Debian's own sources, Qt Svg and Qt Charts,
# GoogleTest from Debian's googletest sources, PCRE2 (static, 8-bit, JIT) and CLI11's header.
# Everything goes into a cache folder outside the clone, named by the Qt version and a hash of the
# recipe, and is reused while that folder is marked complete.
#
# Where Debian's archive cannot serve a source (it answers 404 for the tarballs of qt6-svg,
# qt6-charts and of the PCRE2 with Debian's security fixes), the project's own release tarball is
# taken from the folder VOK_WINDOWS_SOURCES (qtsvg-everywhere-src-6.4.2.tar.*,
# qtcharts-everywhere-src-6.4.2.tar.*, pcre2-VERSION.tar.*, each checked against the folder's
# SHA256SUMS when it lists it). PCRE2 is never older than the one the Linux build links: without
# such a source the build fails rather than fall back to an older one.
#
# Prints the prefix on its last line of standard output. Needs root for apt (source entries).
# Environment: VOK_WINDOWS_CACHE (default /var/cache/vok-windows), VOK_JOBS (compile jobs, default as
# scripts/build-jobs.sh says),
# VOK_WINDOWS_SOURCES (a folder of source tarballs, optional).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cache_root="${VOK_WINDOWS_CACHE:-/var/cache/vok-windows}"
jobs="$(bash "$here/scripts/build-jobs.sh")"
qt_version=6.4.2

qtbase_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF -DFEATURE_static_runtime=ON
  -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_testlib=ON
  -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF -DFEATURE_pkg_config=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_doubleconversion=OFF
)
module_options=(-DCMAKE_BUILD_TYPE=Release -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF)
pcre2_options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DPCRE2_BUILD_PCRE2_8=ON
  -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_JIT=ON
  -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF
  -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF -DPCRE2_SUPPORT_LIBEDIT=OFF
)
gtest_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -Dgtest_force_shared_crt=OFF)
recipe_revision=1
sources_dir="${VOK_WINDOWS_SOURCES:-}"
if [ -n "$sources_dir" ]; then
  [ -d "$sources_dir" ] || { echo "VOK_WINDOWS_SOURCES=$sources_dir is not a folder" >&2; exit 1; }
  sources_dir="$(cd "$sources_dir" && pwd)"
fi

compiler_version="$(x86_64-w64-mingw32-g++-posix -dumpfullversion 2>/dev/null || echo none)"
recipe_hash="$(printf '%s\n' "$qt_version" "$recipe_revision" "$compiler_version" \
  "${qtbase_options[@]}" "${module_options[@]}" "${pcre2_options[@]}" "${gtest_options[@]}" \
  qtsvg qtcharts | sha256sum | cut -c1-12)"
prefix="$cache_root/qt-$qt_version-static-$recipe_hash"
work="$cache_root/work-$recipe_hash"
complete_marker="$prefix/.vok-complete"

# One build at a time: a second run waits for the first, then finds its work done.
mkdir -p "$cache_root"
exec 9>"$cache_root/.lock-$recipe_hash"
flock 9

log() { echo "[$(date -u +%H:%M:%S)] $*" >&2; }

# The PCRE2 to build: a release tarball in the sources folder, or else Debian's source of exactly
# the version the Linux build links. Its version is kept in its marker, so a cache built from
# another PCRE2 builds this one again.
linux_pcre2="$(dpkg-query -W -f='${Version}' libpcre2-dev 2>/dev/null || true)"
pcre2_tarball=""
if [ -n "$sources_dir" ]; then
  pcre2_tarball="$(find "$sources_dir" -maxdepth 1 -name 'pcre2-*.tar.*' | sort -V | tail -n1)"
fi
if [ -n "$pcre2_tarball" ]; then
  pcre2_version="$(basename "$pcre2_tarball" | sed -E 's/^pcre2-(.*)\.tar\..*$/\1/')"
  if [ -n "$linux_pcre2" ] && ! dpkg --compare-versions "$pcre2_version" ge "${linux_pcre2%%-*}"; then
    log "PCRE2 $pcre2_version in $sources_dir is older than the $linux_pcre2 the Linux build links"
    exit 1
  fi
else
  pcre2_version="debian-${linux_pcre2:-unknown}"
fi

# Complete means every library built, PCRE2 the one asked for. Qt Svg and Qt Charts are tried
# again while missing (a failed download is quick).
missing_part() {
  local module
  for module in svg charts; do
    [ -f "$prefix/.vok-qt$module-installed" ] || return 0
  done
  [ "$(cat "$prefix/.vok-pcre2-installed" 2>/dev/null)" = "$pcre2_version" ] || return 0
  return 1
}
if [ -f "$complete_marker" ] && ! missing_part; then
  echo "Windows libraries cached in $prefix" >&2
  echo "$prefix"
  exit 0
fi

started=$(date +%s)

# A deb-src entry for each Debian archive the machine installs from, when it has none.
ensure_source_entries() {
  if apt-get source --print-uris qt6-base >/dev/null 2>&1; then
    return
  fi
  log "adding deb-src entries for Debian's archive"
  local deb822=/etc/apt/sources.list.d/vok-deb-src.sources
  local oneline=/etc/apt/sources.list.d/vok-deb-src.list
  : >"$deb822.tmp"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$deb822" ] || continue
    # Each stanza of the official archive, with its Types turned into deb-src.
    awk -v RS= -v ORS='\n\n' '/URIs:[^\n]*debian\.org/ && /Types:[^\n]*deb/ {
        gsub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$deb822.tmp"
  done
  if [ -s "$deb822.tmp" ]; then mv "$deb822.tmp" "$deb822"; else rm -f "$deb822.tmp"; fi
  : >"$oneline.tmp"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && [ "$f" != "$oneline" ] || continue
    grep -E '^[[:space:]]*deb[[:space:]].*debian\.org' "$f" | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' \
      >>"$oneline.tmp" || true
  done
  if [ -s "$oneline.tmp" ]; then mv "$oneline.tmp" "$oneline"; else rm -f "$oneline.tmp"; fi
  apt-get update -qq
}

# Unpacks a Debian source package into $work/src once; prints the unpacked folder.
fetch_source() {
  local package=$1 version=${2:-}
  mkdir -p "$work/src"
  local done_file="$work/src/.$package.folder"
  if [ -f "$done_file" ] && [ -d "$(cat "$done_file")" ]; then
    cat "$done_file"
    return
  fi
  local scratch="$work/src/$package.download"
  rm -rf "$scratch" && mkdir -p "$scratch"
  # The version asked for, else the one of the release itself (a mirror may lack the sources of
  # an update).
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  (cd "$scratch" && apt-get source -qq "${package}${version:+=$version}" >&2) ||
    (cd "$scratch" && rm -rf ./* && apt-get source -qq "$package${codename:+/$codename}" >&2) ||
    { log "apt-get source $package failed"; exit 1; }
  local folder
  folder="$(find "$scratch" -mindepth 1 -maxdepth 1 -type d | head -n1)"
  [ -n "$folder" ] || { log "apt-get source $package unpacked nothing"; exit 1; }
  echo "$folder" >"$done_file"
  echo "$folder"
}

# Unpacks a release tarball of the sources folder into $work/src once, after checking it against
# the folder's SHA256SUMS where that lists it; prints the unpacked folder.
unpack_tarball() {
  local tarball=$1
  local name
  name="$(basename "$tarball")"
  mkdir -p "$work/src"
  local done_file="$work/src/.$name.folder"
  if [ -f "$done_file" ] && [ -d "$(cat "$done_file")" ]; then
    cat "$done_file"
    return
  fi
  local sums
  sums="$(dirname "$tarball")/SHA256SUMS"
  if [ -f "$sums" ] && grep -q " $name\$" "$sums"; then
    (cd "$(dirname "$tarball")" && grep " $name\$" SHA256SUMS | sha256sum --check --quiet >&2) ||
      { log "$tarball does not match its SHA256SUMS"; exit 1; }
  fi
  local scratch="$work/src/$name.unpack"
  rm -rf "$scratch" && mkdir -p "$scratch"
  tar -xf "$tarball" -C "$scratch" || { log "cannot unpack $tarball"; exit 1; }
  local folder
  folder="$(find "$scratch" -mindepth 1 -maxdepth 1 -type d | head -n1)"
  [ -n "$folder" ] || { log "$tarball unpacked nothing"; exit 1; }
  echo "$folder" >"$done_file"
  echo "$folder"
}

toolchain="$work/mingw-w64-x86_64.cmake"
mkdir -p "$work" "$prefix"
# The libraries are built with a copy of the toolchain file, so the cache does not depend on
# where the clone that built it lives.
cp "$here/cmake/mingw-w64-x86_64.cmake" "$toolchain"
export WINEPREFIX="$work/wine" WINEDEBUG=-all
cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVOK_WINDOWS_PREFIX="$prefix"
  -DCMAKE_INSTALL_PREFIX="$prefix")

# Runs one configure/build/install unless its marker says it is done.
build_component() {
  local name=$1 source=$2
  shift 2
  local marker="$prefix/.vok-$name-installed"
  if [ -f "$marker" ]; then
    log "$name already installed"
    return
  fi
  log "building $name from $source"
  local build="$work/build-$name"
  cmake -S "$source" -B "$build" "${cross[@]}" "$@" >"$work/$name-configure.log" 2>&1 ||
    { tail -n 40 "$work/$name-configure.log" >&2; exit 1; }
  cmake --build "$build" -j "$jobs" >"$work/$name-build.log" 2>&1 ||
    { tail -n 60 "$work/$name-build.log" >&2; exit 1; }
  cmake --install "$build" >"$work/$name-install.log" 2>&1 ||
    { tail -n 40 "$work/$name-install.log" >&2; exit 1; }
  rm -rf "$build"
  touch "$marker"
  log "$name installed"
}

ensure_source_entries

# CLI11 is header-only; Debian's package config would point the cross build at /usr/include, so
# a copy of the headers gets a package config of its own.
if [ ! -f "$prefix/.vok-cli11-installed" ]; then
  [ -d /usr/include/CLI ] || { log "CLI11 headers missing (libcli11-dev)"; exit 1; }
  rm -rf "$prefix/include/CLI" && mkdir -p "$prefix/include" "$prefix/lib/cmake/CLI11"
  cp -r /usr/include/CLI "$prefix/include/CLI"
  cli11_version="$(sed -n 's/.*CLI11_VERSION "\([0-9.]*\)".*/\1/p' /usr/include/CLI/Version.hpp)"
  cat >"$prefix/lib/cmake/CLI11/CLI11Config.cmake" <<'CMAKE'
get_filename_component(_cli11_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_cli11_prefix}/include")
endif()
set(CLI11_FOUND TRUE)
CMAKE
  cat >"$prefix/lib/cmake/CLI11/CLI11ConfigVersion.cmake" <<CMAKE
set(PACKAGE_VERSION "$cli11_version")
if(PACKAGE_FIND_VERSION AND PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
  if(PACKAGE_FIND_VERSION STREQUAL PACKAGE_VERSION)
    set(PACKAGE_VERSION_EXACT TRUE)
  endif()
endif()
CMAKE
  touch "$prefix/.vok-cli11-installed"
fi

[ -f /usr/src/googletest/CMakeLists.txt ] || { log "googletest sources missing"; exit 1; }
build_component googletest /usr/src/googletest "${gtest_options[@]}"
if [ "$(cat "$prefix/.vok-pcre2-installed" 2>/dev/null)" != "$pcre2_version" ]; then
  rm -f "$prefix/.vok-pcre2-installed"
  if [ -n "$pcre2_tarball" ]; then
    pcre2_source="$(unpack_tarball "$pcre2_tarball")"
  else
    # Exactly the Linux build's version: an older one would lack its security fixes.
    mkdir -p "$work/src/pcre2.exact"
    (cd "$work/src/pcre2.exact" && rm -rf ./* && apt-get source -qq "pcre2=$linux_pcre2" >&2) || {
      log "PCRE2 $linux_pcre2 (the version the Linux build links) cannot be had from Debian's" \
        "archive, and VOK_WINDOWS_SOURCES names no folder with a pcre2-VERSION tarball: refusing" \
        "to build the Windows libraries with an older PCRE2"
      exit 1
    }
    pcre2_source="$(find "$work/src/pcre2.exact" -mindepth 1 -maxdepth 1 -type d | head -n1)"
    echo "$pcre2_source" >"$work/src/.pcre2.folder"
  fi
  build_component pcre2 "$pcre2_source" "${pcre2_options[@]}"
  echo "$pcre2_version" >"$prefix/.vok-pcre2-installed"
  echo "$pcre2_source" >"$work/src/.pcre2.folder"
fi

host_qt="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
host=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
qtbase_source="$(fetch_source qt6-base "$host_qt")"
build_component qtbase "$qtbase_source" "${host[@]}" "${qtbase_options[@]}"
# Qt Svg and Qt Charts: the release tarballs of the sources folder, else Debian's source packages.
# Without either the window is built with the table alone on its Trends page (loud here and in
# the build), and the next run tries again.
for module in svg charts; do
  if [ -f "$prefix/.vok-qt$module-installed" ]; then
    continue
  fi
  tarball=""
  [ -z "$sources_dir" ] || tarball="$(find "$sources_dir" -maxdepth 1 \
    -name "qt$module-everywhere-src-$qt_version.tar.*" | head -n1)"
  if [ -n "$tarball" ]; then
    module_source="$(unpack_tarball "$tarball")"
    echo "$module_source" >"$work/src/.qt6-$module.folder"
  elif ! module_source="$(fetch_source "qt6-$module")"; then
    log "WARNING: Qt ${module^} left out: the source package qt6-$module could not be fetched" \
      "(set VOK_WINDOWS_SOURCES to a folder with qt$module-everywhere-src-$qt_version.tar.xz)"
    continue
  fi
  build_component "qt$module" "$module_source" "${host[@]}" "${module_options[@]}"
done

# Licence texts of what a static vok-gui.exe carries, for the package.
mkdir -p "$prefix/licenses"
for package in qt6-base qt6-svg qt6-charts pcre2; do
  [ -f "$work/src/.$package.folder" ] || continue
  folder="$(cat "$work/src/.$package.folder")"
  [ -f "$folder/debian/copyright" ] && cp "$folder/debian/copyright" "$prefix/licenses/$package.copyright"
  for text in "$folder"/LICENSES/LGPL-3.0-only.txt "$folder"/LICENSES/GPL-3.0-only.txt \
    "$folder"/LICENSES/GPL-2.0-only.txt "$folder"/LICENSES/Qt-GPL-exception-1.0.txt \
    "$folder"/LICENCE "$folder"/LICENSE.LGPL3 "$folder"/LICENSE.GPL3; do
    [ -f "$text" ] && cp "$text" "$prefix/licenses/$package.$(basename "$text")"
  done
done

# What each library was built from, for the package's licence notes.
{
  echo "qtbase $qt_version: Debian source package qt6-base $host_qt"
  for module in svg charts; do
    [ -f "$prefix/.vok-qt$module-installed" ] || continue
    folder="$(cat "$work/src/.qt6-$module.folder" 2>/dev/null || true)"
    case "$folder" in
      *everywhere-src*) echo "qt$module $qt_version: upstream release qt$module-everywhere-src-$qt_version (tag v$qt_version)" ;;
      *) echo "qt$module $qt_version: Debian source package qt6-$module" ;;
    esac
  done
  echo "pcre2: $pcre2_version"
  echo "googletest: Debian googletest $(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo unknown) (tests only)"
  echo "cli11: Debian libcli11-dev $(dpkg-query -W -f='${Version}' libcli11-dev 2>/dev/null || echo unknown)"
} >"$prefix/licenses/SOURCES.txt"

touch "$complete_marker"
log "Windows libraries built in $(( ($(date +%s) - started) / 60 )) min into $prefix"
echo "$prefix"
