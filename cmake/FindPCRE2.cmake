# SPDX-License-Identifier: GPL-3.0-or-later
# Finds the 8-bit PCRE2 library (pcre2.h, pcre2-8) and defines the imported target PCRE2::PCRE2.
#
# Looks where find_path/find_library look, so a cross build finds a PCRE2 built for its target
# under CMAKE_FIND_ROOT_PATH (or PCRE2_ROOT). On Windows the library is expected to be static
# (PCRE2_STATIC is defined for every user of the target).
#
# Result variables: PCRE2_FOUND, PCRE2_INCLUDE_DIR, PCRE2_LIBRARY, PCRE2_VERSION.

find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND AND NOT CMAKE_CROSSCOMPILING)
  pkg_check_modules(PC_PCRE2 QUIET libpcre2-8)
endif()

find_path(PCRE2_INCLUDE_DIR
  NAMES pcre2.h
  HINTS ${PC_PCRE2_INCLUDEDIR} ${PC_PCRE2_INCLUDE_DIRS})

if(WIN32)
  set(_vok_pcre2_names pcre2-8-static pcre2-8 libpcre2-8)
else()
  set(_vok_pcre2_names pcre2-8 libpcre2-8)
endif()
find_library(PCRE2_LIBRARY
  NAMES ${_vok_pcre2_names}
  HINTS ${PC_PCRE2_LIBDIR} ${PC_PCRE2_LIBRARY_DIRS})
unset(_vok_pcre2_names)

if(PCRE2_INCLUDE_DIR AND EXISTS "${PCRE2_INCLUDE_DIR}/pcre2.h")
  file(STRINGS "${PCRE2_INCLUDE_DIR}/pcre2.h" _vok_pcre2_major REGEX "^#define PCRE2_MAJOR[ \t]+[0-9]+")
  file(STRINGS "${PCRE2_INCLUDE_DIR}/pcre2.h" _vok_pcre2_minor REGEX "^#define PCRE2_MINOR[ \t]+[0-9]+")
  string(REGEX REPLACE ".*[ \t]([0-9]+).*" "\\1" _vok_pcre2_major "${_vok_pcre2_major}")
  string(REGEX REPLACE ".*[ \t]([0-9]+).*" "\\1" _vok_pcre2_minor "${_vok_pcre2_minor}")
  set(PCRE2_VERSION "${_vok_pcre2_major}.${_vok_pcre2_minor}")
  unset(_vok_pcre2_major)
  unset(_vok_pcre2_minor)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(PCRE2
  REQUIRED_VARS PCRE2_LIBRARY PCRE2_INCLUDE_DIR
  VERSION_VAR PCRE2_VERSION)

if(PCRE2_FOUND AND NOT TARGET PCRE2::PCRE2)
  add_library(PCRE2::PCRE2 UNKNOWN IMPORTED)
  set_target_properties(PCRE2::PCRE2 PROPERTIES
    IMPORTED_LOCATION "${PCRE2_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${PCRE2_INCLUDE_DIR}"
    INTERFACE_COMPILE_DEFINITIONS "PCRE2_CODE_UNIT_WIDTH=8")
  if(WIN32)
    set_property(TARGET PCRE2::PCRE2 APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS PCRE2_STATIC)
  endif()
endif()

mark_as_advanced(PCRE2_INCLUDE_DIR PCRE2_LIBRARY)
