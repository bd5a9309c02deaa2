# Target helpers: every module, test and benchmark gets the same warnings and sanitizer flags,
# set on the target itself.

function(vivra_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF AUTOMOC ON)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VIVRA_SANITIZER STREQUAL "asan")
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(VIVRA_SANITIZER STREQUAL "tsan")
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  elseif(VIVRA_SANITIZER STREQUAL "fuzz")
    # Coverage for libFuzzer in every library; only the fuzz targets link its driver.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(NOT VIVRA_SANITIZER STREQUAL "")
    message(FATAL_ERROR "Unknown VIVRA_SANITIZER '${VIVRA_SANITIZER}'")
  endif()
endfunction()

# vivra_module(<Name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A module is a shared library, so that a plug-in and its host share one copy of every
# process-wide object (registries, the device profile, the main queue).
function(vivra_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  add_library(${name}::${name} ALIAS ${name})
  vivra_target_defaults(${name})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME vivra_${name})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# vivra_test(<name> [STARTS_PROCESSES_AMID_THREADS] [WITHOUT_WIDGETS] SOURCES ... LIBS ...)
# Every test program runs on its own private session bus, offscreen, and every test case in it
# gets fresh temporary HOME and XDG folders (platform_testing's main).
# WITHOUT_WIDGETS: the program's main makes no widget application, so that a library without
# widgets is tested without them too.
# STARTS_PROCESSES_AMID_THREADS: the program starts other programs and then makes new threads.
# QProcess starts a program with a vfork-like clone that shares our memory, so the thread
# sanitizer's after-fork bookkeeping lands in this process and would end it at its next new thread.
function(vivra_test name)
  if(NOT VIVRA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "STARTS_PROCESSES_AMID_THREADS;WITHOUT_WIDGETS" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(extra_properties)
  if(ARG_STARTS_PROCESSES_AMID_THREADS AND VIVRA_SANITIZER STREQUAL "tsan")
    set(extra_properties ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=string_append::die_after_fork=0")
  endif()
  set(test_main platform_testing)
  if(ARG_WITHOUT_WIDGETS)
    set(test_main platform_testing_gui)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  vivra_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${test_main} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "dbus-run-session;--")
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS ${name} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${extra_properties})
endfunction()

# vivra_benchmark(<name> SOURCES ... LIBS ...)
function(vivra_benchmark name)
  if(NOT VIVRA_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  vivra_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# vivra_install_desktop_entry(<template> <program> <file name>)
# Installs a desktop entry whose Exec names the installed program (cmake/DesktopEntry.cmake). The prefix is known only when
# installing (`cmake --install --prefix P` overrides the configured one), so the template
# (@VIVRA_DESKTOP_EXEC@ for the program's path) is filled in then.
function(vivra_install_desktop_entry template program file_name)
  include(GNUInstallDirs)
  set(bindir "${CMAKE_INSTALL_BINDIR}")
  if(NOT IS_ABSOLUTE "${bindir}")
    set(bindir "\${CMAKE_INSTALL_PREFIX}/${bindir}")
  endif()
  set(datadir "${CMAKE_INSTALL_DATADIR}")
  if(NOT IS_ABSOLUTE "${datadir}")
    set(datadir "\${CMAKE_INSTALL_PREFIX}/${datadir}")
  endif()
  set(staged "${CMAKE_CURRENT_BINARY_DIR}/install-staging/${file_name}")
  install(CODE "
    include(\"${PROJECT_SOURCE_DIR}/cmake/DesktopEntry.cmake\")
    vivra_write_desktop_entry(\"${CMAKE_CURRENT_SOURCE_DIR}/${template}\" \"${bindir}/${program}\" \"${staged}\")
    file(INSTALL DESTINATION \"${datadir}/applications\" TYPE FILE FILES \"${staged}\")
  ")
endfunction()

# vivra_link_weight_test(<name> PROGRAM <target> REQUIRED <regex>... FORBIDDEN <regex>... [ARGUMENTS <arg>...])
# A test that reads the full library list of a program (cmake/CheckLinkedLibraries.cmake), then
# runs it with ARGUMENTS offscreen.
function(vivra_link_weight_test name)
  cmake_parse_arguments(ARG "" "PROGRAM" "REQUIRED;FORBIDDEN;ARGUMENTS" ${ARGN})
  string(REPLACE ";" "," required "${ARG_REQUIRED}")
  string(REPLACE ";" "," forbidden "${ARG_FORBIDDEN}")
  string(REPLACE ";" "," arguments "${ARG_ARGUMENTS}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${ARG_PROGRAM}> "-DREQUIRED=${required}" "-DFORBIDDEN=${forbidden}"
      "-DARGUMENTS=${arguments}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckLinkedLibraries.cmake)
  set_tests_properties(${name} PROPERTIES LABELS ${name} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
