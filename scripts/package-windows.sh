#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Packs the Windows build (build/windows, made by test-windows.sh) into
# dist/vok-VERSION-windows-x64.zip: vok-gui.exe and vok.exe (each one static executable that
# needs no DLL beside it), the README, the sample log, and what Qt's LGPL asks of a program that
# links Qt statically (its licence texts and the means to relink).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/windows
[ -f "$build/CMakeCache.txt" ] || { echo "no Windows build: run scripts/test-windows.sh" >&2; exit 1; }
cmake --build "$build" -j "$(bash scripts/build-jobs.sh)" --target vok vok-gui

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
prefix="$(sed -n 's/^VOK_WINDOWS_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")"
name="vok-$version-windows-x64"
stage="dist/$name"
rm -rf "$stage" "dist/$name.zip"
mkdir -p "$stage/licenses" "$stage/relink"

for exe in "$build/app/vok-gui.exe" "$build/cli/vok.exe"; do
  x86_64-w64-mingw32-strip -o "$stage/$(basename "$exe")" "$exe"
  # Only DLLs that every Windows has: nothing to ship beside the .exe.
  imports="$(x86_64-w64-mingw32-objdump -p "$stage/$(basename "$exe")" |
    sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)"
  for dll in $imports; do
    case "$dll" in
      kernel32.dll | user32.dll | gdi32.dll | shell32.dll | ole32.dll | oleaut32.dll | \
        advapi32.dll | comdlg32.dll | imm32.dll | winmm.dll | ws2_32.dll | msvcrt.dll | \
        uxtheme.dll | dwmapi.dll | version.dll | shlwapi.dll | setupapi.dll | uuid.dll | \
        d2d1.dll | d3d9.dll | d3d11.dll | dxgi.dll | dwrite.dll | userenv.dll | netapi32.dll | \
        wtsapi32.dll | authz.dll | mpr.dll | comctl32.dll | crypt32.dll | bcrypt.dll | \
        ntdll.dll | shcore.dll | api-ms-win-*) ;; # shcore: Windows 8.1 on; Qt 6 needs 10
      *) echo "$(basename "$exe") imports $dll, which Windows does not carry" >&2; exit 1 ;;
    esac
  done
done

cp examples/ERRORS.log "$stage/ERRORS.log"
cp README.md "$stage/README.md"
cp LICENSE "$stage/LICENSE.txt"
if [ -d "$prefix/licenses" ]; then
  cp "$prefix"/licenses/* "$stage/licenses/"
fi
# Notices of what the compiler links into every .exe: the MinGW-w64 runtime and winpthreads, and
# GCC's runtime (libgcc, libstdc++); of CLI11, whose header vok.exe is built from; and of zlib,
# which reads the .gz logs of a set (Debian's libz-mingw-w64, linked statically).
copy_notice() {
  [ -f "$1" ] || { echo "missing licence notice $1" >&2; exit 1; }
  cp "$1" "$stage/licenses/$2"
}
copy_notice /usr/share/doc/mingw-w64-x86-64-dev/copyright mingw-w64-runtime-and-winpthreads.copyright
copy_notice /usr/share/doc/gcc-mingw-w64-base/copyright gcc-runtime.copyright
copy_notice /usr/share/doc/libcli11-dev/copyright cli11.copyright
copy_notice /usr/share/doc/libz-mingw-w64-dev/copyright zlib.copyright

# The program's own object code and source, so that it can be linked again against another Qt.
cp "$build"/log/libvok_log.a "$build"/query/libvok_query.a "$build"/ui/libvok_ui.a "$stage/relink/"
find "$build/app/CMakeFiles/vok-gui.dir" \( -name '*.obj' -o -name '*.res' \) \
  -exec cp {} "$stage/relink/" \;
ls "$stage"/relink/*.res >/dev/null 2>&1 || { echo "the window's resource object is missing" >&2; exit 1; }

qt_modules="Qt Base"
[ -f "$prefix/.vok-qtsvg-installed" ] && qt_modules="$qt_modules, Qt Svg"
[ -f "$prefix/.vok-qtcharts-installed" ] && qt_modules="$qt_modules, Qt Charts"
sources="$(sed 's/^/    /' "$prefix/licenses/SOURCES.txt" 2>/dev/null || echo "    (not recorded)")"
gcc_version="$(x86_64-w64-mingw32-g++-posix -dumpfullversion 2>/dev/null || echo unknown)"
mingw_version="$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev 2>/dev/null || echo unknown)"
zlib_version="$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev 2>/dev/null || echo unknown)"
cat >"$stage/README-WINDOWS.txt" <<TEXT
VOK $version for Windows (64-bit)
================================

vok-gui.exe   the window: start it, or drop an ERRORS file on it (ERRORS.log is a sample)
vok.exe       the command line, e.g.  vok summary ERRORS.log --all-dates
              (vok --help lists every command and option; README.md tells more)

Each .exe is complete in itself: copy it anywhere, nothing needs installing.

Licence
-------
VOK is free software: you can redistribute it and/or modify it under the terms of the GNU
General Public License as published by the Free Software Foundation, either version 3 of the
License, or (at your option) any later version (LICENSE.txt). It comes with NO WARRANTY.
$( [ -f "$prefix/.vok-qtcharts-installed" ] && printf '%s\n' "vok-gui.exe links Qt Charts, which is licensed under the GPL version 3 only: vok-gui.exe as a" "whole is therefore distributed under the GNU GPL version 3.")

What is inside, each under its own licence (the texts are in the licenses folder):
  $qt_modules (versions and sources below)
      vok-gui.exe; Qt Base and Qt Svg under LGPL-3.0 (or GPL-2.0/GPL-3.0), Qt Charts under
      GPL-3.0. Qt Base bundles zlib, libpng, libjpeg, FreeType, HarfBuzz, PCRE2, md4c and
      double-conversion (their notices are in qt6-base.copyright).
  PCRE2 (BSD-3-Clause with its exception)       vok.exe and vok-gui.exe (pattern search)
  CLI11 (BSD-3-Clause)                          vok.exe (command line)
  zlib $zlib_version (Zlib licence), Debian libz-mingw-w64   vok.exe and vok-gui.exe (.gz logs)
  MinGW-w64 runtime and winpthreads $mingw_version (ZPL-2.1, MIT and others)   both
  GCC $gcc_version runtime libraries libgcc and libstdc++ (GPL-3.0 with the GCC Runtime
      Library Exception)                        both

Where each came from:
$sources
Debian's sources are at https://sources.debian.org/ and https://snapshot.debian.org/; the
upstream releases at https://download.qt.io/ (Qt) and https://github.com/PCRE2Project/pcre2
(PCRE2). VOK's complete source is in source/$name-source.zip; it also holds the scripts that
built these libraries (scripts/build-windows-deps.sh) and this package
(scripts/package-windows.sh).

Linking VOK again against another Qt
------------------------------------
You may link VOK again against a Qt of your own, modified or not. The relink folder holds VOK's
object code: libvok_ui.a, libvok_query.a, libvok_log.a, and the objects of vok-gui.exe's main
program and of its resources (vok-gui.rc.res: version record, manifest, icon). With a static
Qt 6.4 built for x86_64-w64-mingw32 installed in QT, link them with MinGW-w64's g++ as the Qt's
CMake package describes it for a Widgets program, for example by building VOK's sources with
its CMake project:
    cmake -S vok -B build -DCMAKE_TOOLCHAIN_FILE=vok/cmake/mingw-w64-x86_64.cmake \\
          -DVOK_WINDOWS_PREFIX=QT && cmake --build build --target vok-gui
TEXT
mkdir -p "$stage/source"
git archive --format=zip --prefix="vok-$version/" -o "$stage/source/$name-source.zip" HEAD

cmake -E chdir dist cmake -E tar cf "$name.zip" --format=zip "$name"
echo "dist/$name.zip: $(du -h "dist/$name.zip" | cut -f1)"
