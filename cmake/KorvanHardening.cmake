# The distribution's hardening flags, as dpkg-buildflags gives them to every
# Debian package with hardening=+all: fortified C library calls, stack
# protector, format checks, read-only relocations resolved at start (bindnow).
# The build type keeps choosing optimisation and debug information. Not for
# sanitizer or fuzz builds, nor without optimisation (fortification needs it).
option(KORVAN_HARDENING "Build with the distribution's hardening flags" ON)
find_program(KORVAN_DPKG_BUILDFLAGS dpkg-buildflags)
if(KORVAN_HARDENING AND KORVAN_DPKG_BUILDFLAGS AND NOT KORVAN_SANITIZE AND NOT KORVAN_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${KORVAN_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # Optimisation and debug information are the build type's; the prefix
    # maps would name the folder dpkg-buildflags ran in.
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|f(file|debug|macro)-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()
