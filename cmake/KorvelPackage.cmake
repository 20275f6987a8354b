# The Debian package (./build.sh package, or cpack in a build tree): both programs, the README, the
# report schema and the command line's man page, with dependencies read from the programs' shared
# libraries by dpkg-shlibdeps.
include(GNUInstallDirs)

install(TARGETS korvel-stt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET korvel-stt-gui)
  install(TARGETS korvel-stt-gui RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvel-stt)
# The schema comes with the versioned reports; a tree without it still packages the rest.
set(korvelReportSchema ${PROJECT_SOURCE_DIR}/schema/korvel-stt-report.schema.json)
if(EXISTS ${korvelReportSchema})
  install(FILES ${korvelReportSchema} DESTINATION ${CMAKE_INSTALL_DATADIR}/korvel-stt)
endif()

# The man page is the program's own help, so it is made from the program just built and cannot
# drift from it. Only a native build can run the program.
option(KORVEL_MAN_PAGE "Make the man page of korvel-stt from its help (needs help2man)" OFF)
if((KORVEL_MAN_PAGE OR KORVEL_FLEET_TESTS) AND NOT CMAKE_CROSSCOMPILING)
  find_program(KORVEL_HELP2MAN help2man REQUIRED)
  find_program(KORVEL_GZIP gzip REQUIRED)
  set(korvelManPage ${CMAKE_BINARY_DIR}/man/korvel-stt.1.gz)
  add_custom_command(
    OUTPUT ${korvelManPage}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:korvel-stt> -DHELP2MAN=${KORVEL_HELP2MAN}
            -DGZIP=${KORVEL_GZIP} -DOUTPUT=${korvelManPage} -P ${PROJECT_SOURCE_DIR}/cmake/KorvelManPage.cmake
    DEPENDS korvel-stt ${PROJECT_SOURCE_DIR}/cmake/KorvelManPage.cmake
    COMMENT "Making the man page of korvel-stt from its help"
    VERBATIM)
  add_custom_target(korvel_man_page ALL DEPENDS ${korvelManPage})
  install(FILES ${korvelManPage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel-stt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_CONTACT "Korvel <support@korvel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Storage throughput test for video-recording servers")
set(CPACK_PACKAGE_DESCRIPTION "Proves, before cameras go live, that every disk of a recording server can carry \
its recording load: a timed write or read test against the cameras' need plus 10 %, a recording check at camera \
pace and a file copy test, with a report page and a JSON report per run. Contains the command line (korvel-stt) \
and the desktop program (korvel-stt-gui).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The health of the disks comes from smartctl; without it every drive has no health data.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS smartmontools)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
