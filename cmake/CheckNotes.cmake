# cmake -DROOT=<repository> [-DSKIP=<folder>,...] [-DLABEL_TABLE=<tests/README.md>
#       [-DLABELS_FROM=<file>,...] [-DCTEST=<ctest> -DBUILD=<build tree>]]
#       [-DUNMIRRORED=<file>] -P CheckNotes.cmake
# The notes name what is there. Fails
# - when README.md or HACKING.md of ROOT, or a README.md below ROOT's src/,
#   tests/ or bench/ (those under a SKIP folder aside), names in backticks a
#   path that no file or folder of the tree has;
# - with LABEL_TABLE: when the first column of its table headed "| label |"
#   names a label no test carries, or when it has no such table. The labels
#   are those `ctest --print-labels` lists for BUILD (labels set by add_test
#   callers, and those of discovered tests once their program is built) and
#   the lines of the LABELS_FROM files (what qv_add_test declared, known
#   before anything is built);
# - with UNMIRRORED: when a test of tests/ named after a source file of src/
#   (`FooTest.cpp` for `Foo.cpp`) is not in the folder that mirrors one such
#   source's (`tests/core/Las/` for `src/core/Las/`), unless the file lists it
#   (a line "<path below tests/> <reason>"), or when the file lists a test
#   that is not there.
#
# What counts as a path: a backtick span outside ``` fences, with no white
# space (a span that wraps has one), that contains a '/' or ends in .h .hpp
# .cpp .c .md .txt .cmake .supp .py .sh; not .ini or .json, which without a
# folder name the programs' own data files, outside the tree. Not paths, and
# not checked: commands and options (white space, a leading '-'), globs and
# placeholders (* ? < > [ ] { } = | … or "..."), C++ names (::), URLs (://),
# file types (`.cpp`), and what is not in the repository: absolute paths,
# `~/...`, `$XDG_...`, build output and installed files
# (`build/...`, `bin/...`).
# A path names a file when it exists relative to the README's own folder or to
# ROOT, or when a file or folder of the tree (build/, .cache/, .git aside) ends in
# it at a '/' (notes name files as `support/PacedClock.h` or `FuzzCheck.h` from
# a folder the sentence gives). `A.h/.cpp` names A.h and A.cpp; a name
# without an extension may be the stem of a .h or .cpp (`Forms/SurveyLogsView`).
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<folder> [-DSKIP=<folder>,...] [-DLABEL_TABLE=<file> "
                      "[-DLABELS_FROM=<file>,...] [-DCTEST=<ctest> -DBUILD=<folder>]] -P CheckNotes.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(faults)
set(summary)

# Every file and folder of the tree but build output, caches and git's, as lines
# "/<relative path>" so that a path can be looked up as the tail of one.
file(GLOB tops LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*" "${ROOT}/.*")
set(tree "\n")
foreach(top IN LISTS tops)
  if(top MATCHES "^(build|\\.git|\\.cache|\\.|\\.\\.)$")
    continue()
  endif()
  string(APPEND tree "/${top}\n")
  if(IS_DIRECTORY "${ROOT}/${top}")
    file(GLOB_RECURSE below LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/${top}/*")
    foreach(entry IN LISTS below)
      string(APPEND tree "/${entry}\n")
    endforeach()
  endif()
endforeach()

# The lines of a file as a list; ';' becomes a space (a span with one is no
# path) and brackets become <> (placeholders), so that no line splits or joins
# list items.
function(qv_note_lines file out)
  file(READ "${file}" text)
  string(REPLACE ";" " " text "${text}")
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The prose of a note outside ``` fences, as a list of paragraphs whose lines
# are joined by a space (a code span may wrap, and one that does is no path);
# a heading or a table row is a paragraph of its own.
function(qv_note_paragraphs file out)
  qv_note_lines("${file}" lines)
  set(paragraphs)
  set(paragraph "")
  set(fenced FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*```")
      if(fenced)
        set(fenced FALSE)
      else()
        set(fenced TRUE)
      endif()
      list(APPEND paragraphs "${paragraph}")
      set(paragraph "")
    elseif(fenced)
      continue()
    elseif(line MATCHES "^[ \t]*$")
      list(APPEND paragraphs "${paragraph}")
      set(paragraph "")
    elseif(line MATCHES "^[ \t]*[#|]")
      list(APPEND paragraphs "${paragraph}" "${line}")
      set(paragraph "")
    else()
      string(APPEND paragraph " ${line}")
    endif()
  endforeach()
  list(APPEND paragraphs "${paragraph}")
  set(${out} "${paragraphs}" PARENT_SCOPE)
endfunction()

# Whether a path named in a note of `folder` is there, by the rule above.
function(qv_names_something folder path out)
  set(names "${path}")
  if(path MATCHES "^(.*)\\.([A-Za-z0-9]+)/\\.([A-Za-z0-9]+)$")
    set(names "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}" "${CMAKE_MATCH_1}.${CMAKE_MATCH_3}")
  endif()
  foreach(name IN LISTS names)
    string(REGEX REPLACE "/+$" "" bare "${name}")
    set(candidates "${bare}")
    if(NOT name MATCHES "/$" AND NOT bare MATCHES "\\.[A-Za-z0-9]+$")
      list(APPEND candidates "${bare}.h" "${bare}.cpp")
    endif()
    set(found FALSE)
    foreach(candidate IN LISTS candidates)
      string(FIND "${tree}" "/${candidate}\n" at)
      if(EXISTS "${folder}/${candidate}" OR EXISTS "${ROOT}/${candidate}" OR at GREATER_EQUAL 0)
        set(found TRUE)
        break()
      endif()
    endforeach()
    if(NOT found)
      set(${out} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

set(skips)
string(REPLACE "," ";" SKIP "${SKIP}")
foreach(skip IN LISTS SKIP)
  get_filename_component(skip "${skip}" ABSOLUTE)
  list(APPEND skips "${skip}")
endforeach()

set(notes)
foreach(top README.md HACKING.md)
  if(EXISTS "${ROOT}/${top}")
    list(APPEND notes "${ROOT}/${top}")
  endif()
endforeach()
file(GLOB_RECURSE below "${ROOT}/src/README.md" "${ROOT}/src/*/README.md" "${ROOT}/tests/README.md"
     "${ROOT}/tests/*/README.md" "${ROOT}/bench/README.md")
list(SORT below)
foreach(note IN LISTS below)
  foreach(skip IN LISTS skips)
    string(FIND "${note}" "${skip}/" at)
    if(at EQUAL 0)
      set(note "")
    endif()
  endforeach()
  if(note)
    list(APPEND notes "${note}")
  endif()
endforeach()

set(checked 0)
set(ellipsis "…")
foreach(note IN LISTS notes)
  file(RELATIVE_PATH shown "${ROOT}" "${note}")
  get_filename_component(folder "${note}" DIRECTORY)
  qv_note_paragraphs("${note}" paragraphs)
  foreach(paragraph IN LISTS paragraphs)
    string(REGEX MATCHALL "`[^`]+`" spans "${paragraph}")
    foreach(span IN LISTS spans)
      string(REGEX REPLACE "^`(.*)`$" "\\1" path "${span}")
      if(NOT path MATCHES "/" AND NOT path MATCHES "\\.(h|hpp|cpp|c|md|txt|cmake|supp|py|sh)$")
        continue()
      endif()
      string(FIND "${path}" "${ellipsis}" has_ellipsis)
      if(path MATCHES "[ \t]|[<>*?{}$=|]|\\.\\.\\.|://|::|^[-/~]|^(build|bin)(/|$)|^\\.[^/]*$"
         OR has_ellipsis GREATER_EQUAL 0)
        continue()
      endif()
      math(EXPR checked "${checked} + 1")
      qv_names_something("${folder}" "${path}" found)
      if(NOT found)
        list(APPEND faults "${shown}: `${path}` names no file or folder of the tree")
      endif()
    endforeach()
  endforeach()
endforeach()
list(LENGTH notes note_count)
list(APPEND summary "${checked} paths named in ${note_count} notes, each there")

if(LABEL_TABLE)
  set(carried)
  string(REPLACE "," ";" LABELS_FROM "${LABELS_FROM}")
  foreach(list_file IN LISTS LABELS_FROM)
    if(EXISTS "${list_file}")
      file(STRINGS "${list_file}" declared)
      list(APPEND carried ${declared})
    else()
      list(APPEND faults "no list of labels at ${list_file}")
    endif()
  endforeach()
  if(BUILD)
    execute_process(COMMAND "${CTEST}" --print-labels --test-dir "${BUILD}"
                    RESULT_VARIABLE failed OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
    if(failed)
      list(APPEND faults "ctest --print-labels failed in ${BUILD}: ${printed}")
    endif()
    string(REGEX MATCHALL "\n  [^ \n]+" printed_labels "${printed}")
    foreach(label IN LISTS printed_labels)
      string(STRIP "${label}" label)
      list(APPEND carried "${label}")
    endforeach()
  endif()

  get_filename_component(LABEL_TABLE "${LABEL_TABLE}" ABSOLUTE)
  file(RELATIVE_PATH shown "${ROOT}" "${LABEL_TABLE}")
  qv_note_lines("${LABEL_TABLE}" lines)
  set(in_table FALSE)
  set(rows 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\|[ \t]*label[ \t]*\\|")
      set(in_table TRUE)
      continue()
    endif()
    if(NOT in_table)
      continue()
    endif()
    if(NOT line MATCHES "^\\|")
      break()
    endif()
    if(line MATCHES "^\\|[ \t]*-")
      continue()
    endif()
    string(REGEX REPLACE "^\\|([^|]*)\\|.*" "\\1" label "${line}")
    string(REPLACE "`" "" label "${label}")
    string(STRIP "${label}" label)
    math(EXPR rows "${rows} + 1")
    if(NOT label IN_LIST carried)
      list(APPEND faults "${shown}: the label table names ${label}, which no test carries")
    endif()
  endforeach()
  if(rows EQUAL 0)
    list(APPEND faults "${shown}: no label table (a table headed \"| label |\")")
  endif()
  list(APPEND summary "${rows} labels of the table, each carried")
endif()

if(UNMIRRORED)
  # The folders below src/ of each source file, by its name.
  file(GLOB_RECURSE sources RELATIVE "${ROOT}/src" "${ROOT}/src/*.cpp")
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME_WE)
    get_filename_component(dir "${source}" DIRECTORY)
    list(APPEND source_dirs_${name} "${dir}")
  endforeach()
  set(allowed)
  file(STRINGS "${UNMIRRORED}" lines REGEX "^[^#]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[ 	].*" "" allowed_test "${line}")
    if(line STREQUAL allowed_test)
      list(APPEND faults "${UNMIRRORED}: ${line} gives no reason")
    elseif(NOT EXISTS "${ROOT}/tests/${allowed_test}")
      list(APPEND faults "${UNMIRRORED}: lists tests/${allowed_test}, which is not there")
    endif()
    list(APPEND allowed "${allowed_test}")
  endforeach()
  file(GLOB_RECURSE tests RELATIVE "${ROOT}/tests" "${ROOT}/tests/*Test.cpp")
  set(mirrored 0)
  foreach(test IN LISTS tests)
    set(skipped FALSE)
    foreach(skip IN LISTS skips)
      string(FIND "${ROOT}/tests/${test}" "${skip}/" at)
      if(at EQUAL 0)
        set(skipped TRUE)
      endif()
    endforeach()
    get_filename_component(name "${test}" NAME_WE)
    string(REGEX REPLACE "Test$" "" name "${name}")
    get_filename_component(dir "${test}" DIRECTORY)
    if(skipped OR NOT DEFINED source_dirs_${name} OR test IN_LIST allowed)
      continue()
    endif()
    math(EXPR mirrored "${mirrored} + 1")
    if(NOT dir IN_LIST source_dirs_${name})
      list(GET source_dirs_${name} 0 home)
      list(APPEND faults "tests/${test} is named after src/${home}/${name}.cpp: its place is tests/${home}/")
    endif()
  endforeach()
  list(APPEND summary "${mirrored} tests named after a source file, each in its mirrored folder")
endif()

if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "notes name what is not there (${count}):\n  ${text}")
endif()
list(JOIN summary "; " text)
message(STATUS "${text}")
