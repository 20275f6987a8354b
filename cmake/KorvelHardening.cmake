# The hardening Debian builds its packages with (dpkg-buildflags with every hardening feature):
# fortified string and memory calls, strong stack protection, format checks, read-only relocations
# bound at start. The packaging build asks for it, and so does the test build that makes the
# package for the fleet tests, whose lintian check looks for it. The optimisation and debug flags
# stay the build type's.
option(KORVEL_HARDENING "Build with the hardening flags of Debian's packages (needs dpkg-buildflags)" OFF)
if((KORVEL_HARDENING OR KORVEL_FLEET_TESTS) AND NOT CMAKE_CROSSCOMPILING AND NOT KORVEL_SANITIZE)
  find_program(KORVEL_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${KORVEL_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    set(korvelHardening${kind} ${flags})
  endforeach()
  add_compile_options(${korvelHardeningCPPFLAGS} ${korvelHardeningCXXFLAGS})
  add_link_options(${korvelHardeningLDFLAGS})
endif()
