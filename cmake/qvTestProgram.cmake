# SPDX-License-Identifier: MIT
# The one way to add a test program and a test: every program and every test
# of tests/ goes through these, so that none lacks what the others have.
#
# qv_add_test_program(NAME
#     SOURCES source...
#     [LIBRARIES library...]     linked to the program
#     [DEPENDS target...]        built before it (the DLL it loads, ...)
#     [GTEST]                    a GoogleTest program: linked with the tests'
#                                main, GoogleTest's headers precompiled, and
#                                each of its tests becomes a test
#     [TEST_PREFIX prefix]       of a GTEST program: before each test's name
#     [DISCOVERY_TIMEOUT s]      of a GTEST program: for listing its tests
#                                under Wine (default 60)
#     [TEST name [ARGS arg...]]  a plain program: one test that runs it
#     [CHASSIS]                  its tests install simulated chassis
#     [RUN_BY_TEST]              built with the tests, and no test of its
#                                own: a test added with qv_add_test runs it
#     [ON_REQUEST])              built only on request (benchmarks, fuzz
#                                targets), and no test
#
# Each program gets the warnings, the include directories of the sources and
# the public header, and on Windows the static C and C++ runtime (it carries
# its runtime with it, like the DLL). Under Wine, each of its tests runs in
# the test run's Wine session (the fixture qvWineSession), under the locale
# C.UTF-8; a CHASSIS program
# runs in the chassis prefix instead, one at a time with the other tests
# that install chassis there, and finds the installer in QVSIM_SETUP.
#
# qv_add_test(NAME name COMMAND command... [CHASSIS | CHASSIS_PREFIX path | NATIVE]
#             [TIMEOUT s]): a test that runs a command (a script that runs
# Windows programs, ...), with the same Wine session and chassis properties.
# CHASSIS_PREFIX: its chassis go to a prefix of their own, one at a time with
# the other tests there (none: the test runs beside every other). NATIVE: the
# command runs no Windows program (it reads files, builds, runs objdump), so
# it needs no Wine session and starts without waiting for one.
#
# qv_add_wine_session(): at the end of tests/, under Wine, the tests that
# start and end the run's session (fixture qvWineSession) in every prefix the
# tests use.
#
# Examples:
#   qv_add_test_program(qvchassistests GTEST SOURCES chassisFormat/chassisDescriptionTest.cpp
#                       LIBRARIES qvchassis)
#   qv_add_test_program(qvhostcheck SOURCES host/hostCheck.c DEPENDS qvdorvaxu
#                       TEST dll.hostLoadsLibrary)
#   qv_add_test(NAME endToEnd.hostTools CHASSIS COMMAND endToEnd/hostToolTest.sh ...)
#
# qv_check_test_programs(DIRECTORY), at the end of tests/: the configuration
# fails if a program or a test there was added some other way.

# The test properties that the options give: CHASSIS, and under Wine the
# session. Sets testProperties in the caller.
macro(qv_test_properties_)
    set(testProperties)
    if(DEFINED QV_WINE_PREFIX AND NOT arg_NATIVE)
        # Under a UTF-8 locale whatever the caller's, so that the Wine
        # scripts take no other and say nothing of it (tools/utf8-locale.sh).
        list(APPEND testProperties FIXTURES_REQUIRED qvWineSession ENVIRONMENT_MODIFICATION
             LC_ALL=set:C.UTF-8)
    endif()
    if(arg_CHASSIS)
        set(arg_CHASSIS_PREFIX ${QV_CHASSIS_PREFIX})
    endif()
    if(arg_CHASSIS_PREFIX)
        set_property(GLOBAL APPEND PROPERTY QV_WINE_PREFIXES ${arg_CHASSIS_PREFIX})
        list(APPEND testProperties RESOURCE_LOCK ${arg_CHASSIS_PREFIX} ENVIRONMENT
             "QVSIM_SETUP=Z:${QVSIM_BIN_DIR}/qvsim-setup.exe")
    endif()
endmacro()

# The names of the tests these functions added, which qv_check_test_programs
# compares with each directory's tests.
function(qv_register_test_ name)
    add_test(NAME ${name} ${ARGN})
    set_property(GLOBAL APPEND PROPERTY QV_REGISTERED_TESTS ${name})
endfunction()

function(qv_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 arg "CHASSIS;NATIVE" "NAME;TIMEOUT;CHASSIS_PREFIX"
                          "COMMAND")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "qv_add_test(${arg_NAME}): unknown ${arg_UNPARSED_ARGUMENTS}")
    endif()
    qv_register_test_(${arg_NAME} COMMAND ${arg_COMMAND})
    qv_test_properties_()
    if(arg_TIMEOUT)
        list(APPEND testProperties TIMEOUT ${arg_TIMEOUT})
    endif()
    if(testProperties)
        set_tests_properties(${arg_NAME} PROPERTIES ${testProperties})
    endif()
endfunction()

function(qv_add_test_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "GTEST;CHASSIS;RUN_BY_TEST;ON_REQUEST"
                          "TEST;TEST_PREFIX;DISCOVERY_TIMEOUT" "SOURCES;LIBRARIES;DEPENDS;ARGS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "qv_add_test_program(${name}): unknown ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(arg_ON_REQUEST)
        add_executable(${name} EXCLUDE_FROM_ALL ${arg_SOURCES})
    else()
        add_executable(${name} ${arg_SOURCES})
    endif()
    set_target_properties(${name} PROPERTIES QV_TEST_PROGRAM ON)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
    if(MINGW)
        target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
    qv_warnings(${name})
    qv_hardening(${name})
    if(arg_CHASSIS)
        list(APPEND arg_DEPENDS qvsimulator)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${QV_CHASSIS_EMULATOR}")
    endif()
    if(arg_DEPENDS)
        add_dependencies(${name} ${arg_DEPENDS})
    endif()
    qv_test_properties_()

    if(arg_GTEST)
        target_link_libraries(${name} PRIVATE ${QV_GTEST_MAIN})
        # GoogleTest's and GoogleMock's headers once per program, not once
        # per source: 15 % less compiling of the test programs.
        target_precompile_headers(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h$<ANGLE-R>>"
                                  "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")
        if(NOT arg_DISCOVERY_TIMEOUT)
            set(arg_DISCOVERY_TIMEOUT 60)
        endif()
        set(discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT})
        if(arg_TEST_PREFIX)
            list(APPEND discovery TEST_PREFIX ${arg_TEST_PREFIX})
        endif()
        if(testProperties)
            list(APPEND discovery PROPERTIES ${testProperties})
        endif()
        gtest_discover_tests(${name} ${discovery})
    elseif(arg_TEST)
        qv_register_test_(${arg_TEST} COMMAND ${name} ${arg_ARGS})
        if(testProperties)
            set_tests_properties(${arg_TEST} PROPERTIES ${testProperties})
        endif()
    elseif(NOT arg_ON_REQUEST AND NOT arg_RUN_BY_TEST)
        message(FATAL_ERROR "qv_add_test_program(${name}): GTEST, TEST, RUN_BY_TEST or ON_REQUEST?")
    endif()
endfunction()

# One Wine session per prefix for the whole run: a persistent server and the
# session's services (the simulated driver among them) stay up from the
# first test program to the last, so that no program meets a server that is
# exiting or a driver that is starting again.
function(qv_add_wine_session)
    get_property(prefixes GLOBAL PROPERTY QV_WINE_PREFIXES)
    list(PREPEND prefixes ${QV_WINE_PREFIX})
    list(REMOVE_DUPLICATES prefixes)
    qv_register_test_(wine.sessionStart
                      COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-session.sh start ${prefixes})
    qv_register_test_(wine.sessionEnd
                      COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-session.sh end ${prefixes})
    set_tests_properties(wine.sessionStart PROPERTIES FIXTURES_SETUP qvWineSession)
    set_tests_properties(wine.sessionEnd PROPERTIES FIXTURES_CLEANUP qvWineSession)
endfunction()

function(qv_check_test_programs directory)
    get_property(registered GLOBAL PROPERTY QV_REGISTERED_TESTS)
    get_property(tests DIRECTORY ${directory} PROPERTY TESTS)
    foreach(test ${tests})
        if(NOT test IN_LIST registered)
            message(FATAL_ERROR "${directory}: the test ${test} is added with add_test; add it "
                                "with qv_add_test or qv_add_test_program "
                                "(cmake/qvTestProgram.cmake), which give it the Wine session "
                                "and chassis properties of a test (NATIVE: none)")
        endif()
    endforeach()
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(added ${target} QV_TEST_PROGRAM)
        if(type STREQUAL "EXECUTABLE" AND NOT added)
            message(FATAL_ERROR "${directory}: the program ${target} is added with add_executable; "
                                "add it with qv_add_test_program (cmake/qvTestProgram.cmake), "
                                "which gives it the runtime, warnings and Wine session of a test "
                                "program")
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        qv_check_test_programs(${subdirectory})
    endforeach()
endfunction()
