# Test programs spend their build time in GoogleTest's templates, not their run
# time in loops. -Og builds them a sixth faster than -O1 (which was a fifth
# faster than -O2) and still runs the flow analysis GCC's uninitialised-use
# warnings need, which -O0 would not.
set(QV_TEST_OPT -Og)

# qv_add_test(NAME <exe> LABEL <label>... [GUI] [SOURCES ...] [ALSO ...] [EXCEPT ...] [LIBS ...])
# Label `threads` marks a program whose tests start threads: the tsan preset runs those.
# A NAME declared again (in another folder) adds that folder's tests to the same
# program; the labels and the main must be the same.
# Without SOURCES every *.cpp in the calling folder is compiled into the test program,
# and ALSO the files of other folders it names (a test kept with its program while its
# file lives by its source), but not the folder's files EXCEPT names (they run in another
# program).
# GUI: the program's main creates the QApplication first (tests/gui/GuiTestMain.cpp).
function(qv_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "LABEL;SOURCES;ALSO;EXCEPT;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(except ${T_EXCEPT})
      if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${except})
        message(FATAL_ERROR "${T_NAME}: EXCEPT names ${except}, which this folder does not have")
      endif()
      list(REMOVE_ITEM T_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${except})
    endforeach()
    list(APPEND T_SOURCES ${T_ALSO})
  elseif(T_ALSO OR T_EXCEPT)
    message(FATAL_ERROR "${T_NAME}: ALSO and EXCEPT amend the folder's files, not a SOURCES list")
  endif()
  # Folders that declare one program share it: the heavy headers are parsed
  # and the libraries linked once for all their tests (most of a test batch's
  # build time is GoogleTest, Qt and the JSON library, not the tests).
  if(TARGET ${T_NAME})
    get_target_property(labels ${T_NAME} QV_TEST_LABEL)
    get_target_property(gui ${T_NAME} QV_TEST_GUI)
    if(NOT "${labels}" STREQUAL "${T_LABEL}" OR NOT gui STREQUAL T_GUI)
      message(FATAL_ERROR "${T_NAME}: declared again with other labels or main (${T_LABEL}, GUI ${T_GUI});"
                          " labels are per program")
    endif()
    target_sources(${T_NAME} PRIVATE ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES QV_TEST_LABEL "${T_LABEL}" QV_TEST_GUI ${T_GUI})
  if(T_GUI)
    qv_build_as_test(${T_NAME} GUI)
  else()
    qv_build_as_test(${T_NAME})
  endif()
  set(main GTest::gtest_main)
  if(T_GUI)
    set(main qvguitestmain)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qvtestsupport GTest::gmock ${main})
  if(QV_TESTS_BY_SUITE)
    # One CTest test a GoogleTest suite (cmake/SuiteTests.cmake).
    set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_suites.cmake)
    add_custom_command(TARGET ${T_NAME} POST_BUILD BYPRODUCTS ${suites_file}
      COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${T_NAME}> -D NAME=${T_NAME} -D OUT=${suites_file}
              -D DIR=${CMAKE_CURRENT_BINARY_DIR} "-D SOLO=${QV_SOLO_TESTS}" -D SHARD=${QV_SUITE_SHARD_TESTS}
              -D GUARD=120 -D MIN_GUARD=300 -P ${PROJECT_SOURCE_DIR}/cmake/SuiteTests.cmake
      VERBATIM)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_suites_include.cmake)
    file(WRITE ${include_file} "if(EXISTS \"${suites_file}\")\n  include(\"${suites_file}\")\nelse()\n"
      "  add_test(${T_NAME}_NOT_BUILT ${T_NAME}_NOT_BUILT)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60)
  endif()
  # gtest_discover_tests cannot pass a list property through to its tests, so
  # the labels are set by a script CTest reads after the discovered tests.
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
  file(WRITE ${labels_file}
    "if(${T_NAME}_TESTS)\n  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${T_LABEL}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  # Known before the program is built, for the check of the notes' label table.
  set_property(GLOBAL APPEND PROPERTY QV_TEST_LABELS ${T_LABEL})
  # The ThreadSanitizer run builds only what it runs.
  if("threads" IN_LIST T_LABEL)
    if(NOT TARGET qv_thread_tests)
      add_custom_target(qv_thread_tests)
    endif()
    add_dependencies(qv_thread_tests ${T_NAME})
  endif()
endfunction()

# qv_add_test_library(<name> [GUI] SOURCES ... LIBS ...): helpers that several test
# programs share, compiled once and as the test programs are.
function(qv_add_test_library name)
  cmake_parse_arguments(L "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_link_libraries(${name} PUBLIC ${L_LIBS} qvtestsupport GTest::gmock)
  if(L_GUI)
    target_link_libraries(${name} PUBLIC qvgui Qt6::Test)
    qv_build_as_test(${name} GUI)
  else()
    qv_build_as_test(${name})
  endif()
endfunction()

# qv_build_as_test(<target> [GUI]): test code's build flags and its kind's shared header.
function(qv_build_as_test target)
  # Optimised less than the product's -O2 (QV_TEST_OPT).
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:${QV_TEST_OPT}>)
  # CTest starts each test in a process of its own: a position-independent
  # sanitizer build applied some 800,000 relocations at every start, a third
  # of the CPU time of a short test. The shipped programs stay PIE.
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  qv_precompile(${target} TEST ${ARGN})
endfunction()

# Adds every immediate subfolder of the calling folder that has a CMakeLists.txt.
function(qv_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Precompiled headers for what nearly every file of a target parses: the
# standard library, JSON and {fmt}; GoogleTest for tests; Qt Widgets for GUI.
# One header per kind of target (product or test, with Qt or without), built
# once by a target of its own and used by every target of that kind. Clang reads
# such a header lazily and compiles a test batch about a quarter faster with it; GCC 12
# loads the whole header into every compile (no cheaper, measured) and then
# reports false array bounds in inlined string copies, so it precompiles nothing
# unless asked.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(qv_pch_default ON)
else()
  set(qv_pch_default OFF)
endif()
option(QV_PCH "Precompile the heavy headers once per kind of target" ${qv_pch_default})

# qv_add_pch_kind([TEST] [GUI]): the target that builds the header of one kind;
# called where that kind's libraries are found, before its first target.
function(qv_add_pch_kind)
  cmake_parse_arguments(P "TEST;GUI" "" "" ${ARGN})
  if(NOT QV_PCH)
    return()
  endif()
  qv_pch_kind(kind ${ARGN})
  set(headers <string> <vector> <map> <memory> <mutex> <functional> <filesystem> <sstream>
              <nlohmann/json.hpp> <fmt/format.h>)
  set(libs nlohmann_json::nlohmann_json fmt::fmt)
  if(P_TEST)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    list(APPEND libs GTest::gmock)
  endif()
  if(P_GUI)
    list(APPEND headers <QtWidgets/QWidget> <QtGui/QPainter> <QtCore/QString>)
    # Not Qt's test library: it defines its folders per target, which a
    # shared header cannot match.
    list(APPEND libs Qt6::Widgets Qt6::PrintSupport)
  endif()
  set(source ${CMAKE_BINARY_DIR}/${kind}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Builds the precompiled header its kind of target shares.\n")
  add_library(${kind} OBJECT ${source})
  target_link_libraries(${kind} PRIVATE ${libs})
  target_precompile_headers(${kind} PRIVATE ${headers})
  # The header is only usable by compiles of the same flags.
  if(P_TEST)
    target_compile_options(${kind} PRIVATE $<$<CONFIG:RelWithDebInfo>:${QV_TEST_OPT}>)
    set_target_properties(${kind} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  endif()
endfunction()

function(qv_pch_kind out)
  cmake_parse_arguments(P "TEST;GUI" "" "" ${ARGN})
  set(kind qvpch)
  if(P_TEST)
    string(APPEND kind _test)
  endif()
  if(P_GUI)
    string(APPEND kind _gui)
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

function(qv_precompile target)
  if(NOT QV_PCH)
    return()
  endif()
  qv_pch_kind(kind ${ARGN})
  if(NOT TARGET ${kind})
    message(FATAL_ERROR "${target}: no precompiled header kind ${kind} (qv_add_pch_kind)")
  endif()
  target_precompile_headers(${target} REUSE_FROM ${kind})
endfunction()
