# Run after a test program is built: lists its tests and writes one CTest test
# for each GoogleTest suite (`Suite.*`), run in one process, instead of one per
# test. Under the sanitizers a test process's start and its leak scan at exit
# cost more than most tests themselves. Tests whose names match SOLO (a regular
# expression) keep a CTest test of their own, named as gtest_discover_tests
# names it, so labels set by name (`long`) still find them. A suite of more
# than SHARD tests runs in shards of at most that many (`Suite.*-1of2`, ...),
# so that its tests run side by side and no process carries a long suite.
# Each CTest test's time-out is a hang guard of GUARD seconds for each test it
# runs (at least the preset's MIN_GUARD): a crowded machine that slows every
# test alike never brings a test near it.
# -D EXE=<program> -D NAME=<program's name> -D OUT=<file to write> -D DIR=<working folder> [-D SOLO=<regex>]
# [-D SHARD=<tests a process>] [-D GUARD=<seconds a test>] [-D MIN_GUARD=<seconds>]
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
    set(tests_of_${suite} "")
  elseif(line MATCHES "^  ([^ ]+)" AND suite)
    set(test "${suite}.${CMAKE_MATCH_1}")
    if(SOLO AND test MATCHES "${SOLO}")
      list(APPEND solos "${test}")
      set(solo_of_${suite} "${solo_of_${suite}}:${test}")
    else()
      list(APPEND tests_of_${suite} "${test}")
    endif()
  endif()
endforeach()
if(NOT SHARD)
  set(SHARD 0)
endif()
if(NOT GUARD)
  set(GUARD 0)
endif()
if(NOT MIN_GUARD)
  set(MIN_GUARD 0)
endif()
# A CTest test `test_name` that runs the tests `filter` names, `count` of them,
# with a time-out of GUARD seconds each (at least MIN_GUARD; none when no
# guard was given).
macro(qv_suite_test test_name filter count)
  math(EXPR guard "${GUARD} * ${count}")
  if(guard LESS MIN_GUARD)
    set(guard ${MIN_GUARD})
  endif()
  string(APPEND script "add_test([=[${test_name}]=] [==[${EXE}]==] [=[--gtest_filter=${filter}]=])\n"
                       "set_tests_properties([=[${test_name}]=] PROPERTIES WORKING_DIRECTORY [==[${DIR}]==])\n")
  if(guard GREATER 0)
    string(APPEND script "set_tests_properties([=[${test_name}]=] PROPERTIES TIMEOUT ${guard})\n")
  endif()
  list(APPEND names "${test_name}")
endmacro()
foreach(suite IN LISTS suites)
  list(LENGTH tests_of_${suite} count)
  if(count EQUAL 0)
    continue()
  endif()
  if(SHARD GREATER 0 AND count GREATER SHARD)
    # Shards of near-equal size, each a run of the suite's tests in order.
    math(EXPR shards "(${count} + ${SHARD} - 1) / ${SHARD}")
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
      math(EXPR first "${count} * ${shard} / ${shards}")
      math(EXPR size "${count} * (${shard} + 1) / ${shards} - ${first}")
      list(SUBLIST tests_of_${suite} ${first} ${size} shard_tests)
      list(JOIN shard_tests ":" filter)
      math(EXPR number "${shard} + 1")
      qv_suite_test("${suite}.*-${number}of${shards}" "${filter}" ${size})
    endforeach()
    continue()
  endif()
  set(filter "${suite}.*")
  if(DEFINED solo_of_${suite})
    set(filter "${filter}:-${solo_of_${suite}}")
    string(REPLACE ":-:" ":-" filter "${filter}")
  endif()
  qv_suite_test("${suite}.*" "${filter}" ${count})
endforeach()
foreach(test IN LISTS solos)
  qv_suite_test("${test}" "${test}" 1)
endforeach()
string(APPEND script "set(${NAME}_TESTS [==[${names}]==])\n")
file(WRITE "${OUT}" "${script}")
