# Run after a test program is built: lists its tests and writes one CTest test
# for each GoogleTest suite (`Suite.*`), run in one process, instead of one per
# test. Under the sanitizers a test process's start and its leak scan at exit
# cost more than most tests themselves. Tests whose names match SOLO (a regular
# expression) keep a CTest test of their own, named as gtest_discover_tests
# names it, so labels set by name (`long`) still find them.
# -D EXE=<program> -D NAME=<program's name> -D OUT=<file to write> -D DIR=<working folder> [-D SOLO=<regex>]
execute_process(COMMAND "${EXE}" --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE status
                WORKING_DIRECTORY "${DIR}" TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${status}):\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(solos "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
  elseif(line MATCHES "^  ([^ ]+)" AND suite)
    set(test "${suite}.${CMAKE_MATCH_1}")
    if(SOLO AND test MATCHES "${SOLO}")
      list(APPEND solos "${test}")
      set(solo_of_${suite} "${solo_of_${suite}}:${test}")
    endif()
  endif()
endforeach()
set(script "")
set(names "")
foreach(suite IN LISTS suites)
  set(filter "${suite}.*")
  if(DEFINED solo_of_${suite})
    set(filter "${filter}:-${solo_of_${suite}}")
    string(REPLACE ":-:" ":-" filter "${filter}")
  endif()
  string(APPEND script "add_test([=[${suite}.*]=] [==[${EXE}]==] [=[--gtest_filter=${filter}]=])\n"
                       "set_tests_properties([=[${suite}.*]=] PROPERTIES WORKING_DIRECTORY [==[${DIR}]==])\n")
  list(APPEND names "${suite}.*")
endforeach()
foreach(test IN LISTS solos)
  string(APPEND script "add_test([=[${test}]=] [==[${EXE}]==] [=[--gtest_filter=${test}]=])\n"
                       "set_tests_properties([=[${test}]=] PROPERTIES WORKING_DIRECTORY [==[${DIR}]==])\n")
  list(APPEND names "${test}")
endforeach()
string(APPEND script "set(${NAME}_TESTS [==[${names}]==])\n")
file(WRITE "${OUT}" "${script}")
