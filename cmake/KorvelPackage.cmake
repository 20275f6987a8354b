# The Debian packages (./build.sh package, or cpack in a build tree), two from one build:
# korvel-stt, the command line with the reports' schemas and the Ansible role, for headless
# recorders without Qt; and korvel-stt-gui, the desktop program, which needs the command line's
# package of the same version. Each carries its copyright, Debian changelog and man page, and
# dpkg-shlibdeps reads each one's dependencies from its own program. The packaging files are in
# cmake/debian.
include(GNUInstallDirs)

set(korvelDebian ${PROJECT_SOURCE_DIR}/cmake/debian)
set(korvelDocs ${CMAKE_INSTALL_DATADIR}/doc)

install(TARGETS korvel-stt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${korvelDocs}/korvel-stt COMPONENT cli)
file(GLOB korvelSchemas CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/schema/*.json)
install(FILES ${korvelSchemas} DESTINATION ${CMAKE_INSTALL_DATADIR}/korvel-stt COMPONENT cli)
# The role and the playbooks, for a controller that has the package installed; results/ is a run's
# output, not part of them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/deploy/ansible DESTINATION ${CMAKE_INSTALL_DATADIR}/korvel-stt COMPONENT cli
        PATTERN results EXCLUDE)

set(korvelPackages korvel-stt)
set(korvelComponents cli)
if(TARGET korvel-stt-gui)
  install(TARGETS korvel-stt-gui RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gui)
  list(APPEND korvelPackages korvel-stt-gui)
  list(APPEND korvelComponents gui)
endif()

# The Debian revision of this version is the newest entry of the changelog, which must name the
# project's version: a new version needs its entry first.
file(STRINGS ${korvelDebian}/changelog korvelChangelogTop LIMIT_COUNT 1)
if(NOT korvelChangelogTop MATCHES "^korvel-stt \\(([^)-]+)-([^)]+)\\) ")
  message(FATAL_ERROR "cmake/debian/changelog: its first line names no version: ${korvelChangelogTop}")
endif()
set(korvelDebianRevision ${CMAKE_MATCH_2})
set(korvelChangelogVersion ${CMAKE_MATCH_1})

# The man pages and the compressed changelog are made in a build that packages: the command
# line's page is its own help, so it is made from the program just built and cannot drift from it,
# and only a native build can run the program.
option(KORVEL_MAN_PAGE "Make the man pages and the packages' documentation (needs help2man)" OFF)
if((KORVEL_MAN_PAGE OR KORVEL_FLEET_TESTS) AND NOT CMAKE_CROSSCOMPILING)
  if(NOT korvelChangelogVersion STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "cmake/debian/changelog: the newest entry is ${korvelChangelogVersion}, the project "
                        "${PROJECT_VERSION}: add an entry for this version")
  endif()
  find_program(KORVEL_HELP2MAN help2man REQUIRED)
  find_program(KORVEL_GZIP gzip REQUIRED)
  set(korvelMan ${CMAKE_BINARY_DIR}/man)
  set(korvelManPage ${korvelMan}/korvel-stt.1.gz)
  add_custom_command(
    OUTPUT ${korvelManPage}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:korvel-stt> -DHELP2MAN=${KORVEL_HELP2MAN}
            -DGZIP=${KORVEL_GZIP} -DSECTIONS=${korvelDebian}/korvel-stt.h2m -DOUTPUT=${korvelManPage} -P
            ${PROJECT_SOURCE_DIR}/cmake/KorvelManPage.cmake
    DEPENDS korvel-stt ${PROJECT_SOURCE_DIR}/cmake/KorvelManPage.cmake ${korvelDebian}/korvel-stt.h2m
    COMMENT "Making the man page of korvel-stt from its help"
    VERBATIM)
  set(korvelMade ${korvelManPage})
  install(FILES ${korvelManPage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)

  # gzip -n leaves the name and time out of the header, so the same text gives the same file.
  function(korvel_gzip source output)
    add_custom_command(
      OUTPUT ${output}
      COMMAND sh -c "\"$0\" -9 -n -c \"$1\" > \"$2\"" ${KORVEL_GZIP} ${source} ${output}
      DEPENDS ${source}
      VERBATIM)
  endfunction()
  korvel_gzip(${korvelDebian}/changelog ${korvelMan}/changelog.Debian.gz)
  list(APPEND korvelMade ${korvelMan}/changelog.Debian.gz)
  if(TARGET korvel-stt-gui)
    configure_file(${korvelDebian}/korvel-stt-gui.1.in ${korvelMan}/korvel-stt-gui.1 @ONLY)
    korvel_gzip(${korvelMan}/korvel-stt-gui.1 ${korvelMan}/korvel-stt-gui.1.gz)
    list(APPEND korvelMade ${korvelMan}/korvel-stt-gui.1.gz)
    install(FILES ${korvelMan}/korvel-stt-gui.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT gui)
  endif()
  add_custom_target(korvel_man_page ALL DEPENDS ${korvelMade})

  foreach(package component IN ZIP_LISTS korvelPackages korvelComponents)
    install(FILES ${korvelDebian}/copyright ${korvelMan}/changelog.Debian.gz DESTINATION ${korvelDocs}/${package}
            COMPONENT ${component})
    install(FILES ${korvelDebian}/${package}.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME ${package} COMPONENT ${component})
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel-stt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_CONTACT "Korvel <support@korvel.example>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${korvelComponents})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${korvelDebianRevision})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME korvel-stt)
file(READ ${korvelDebian}/korvel-stt.description CPACK_DEBIAN_CLI_DESCRIPTION)
# The health of the disks comes from smartctl; without it every drive has no health data.
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS smartmontools)
# The role is run with Debian's ansible-core on a controller.
set(CPACK_DEBIAN_CLI_PACKAGE_SUGGESTS ansible-core)

set(CPACK_DEBIAN_GUI_PACKAGE_NAME korvel-stt-gui)
file(READ ${korvelDebian}/korvel-stt-gui.description CPACK_DEBIAN_GUI_DESCRIPTION)
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "korvel-stt (= ${PROJECT_VERSION}-${korvelDebianRevision})")
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS smartmontools)
include(CPack)
