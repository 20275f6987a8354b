# In a cross build the libraries come from the host's Debian packages: the header-only ones are
# copied into a folder of their own (the host's include folder as a whole would shadow the
# target's C library), GoogleTest is built from the sources libgtest-dev ships.
set(korvelHostHeaders ${CMAKE_BINARY_DIR}/host-headers)
file(COPY /usr/include/CLI /usr/include/nlohmann DESTINATION ${korvelHostHeaders})

add_library(korvel_host_cli11 INTERFACE)
target_include_directories(korvel_host_cli11 SYSTEM INTERFACE ${korvelHostHeaders})
add_library(CLI11::CLI11 ALIAS korvel_host_cli11)
add_library(korvel_host_json INTERFACE)
target_include_directories(korvel_host_json SYSTEM INTERFACE ${korvelHostHeaders})
add_library(nlohmann_json::nlohmann_json ALIAS korvel_host_json)

if(KORVEL_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(library gtest gmock gtest_main)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
  set(GTest_FOUND TRUE)
endif()
