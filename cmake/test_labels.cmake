# Gives each test of the GoogleTest program the ctest labels its source file names on a line
#   // ctest labels: split process
# so that the test presets choose tests by what they cross, not by lists of names that drift:
# a new test takes its file's labels, and a file keeps them wherever it moves. The program tells
# the file of each test itself (its JSON listing), so nothing here parses C++.
#
# Run after each build of the program with TEST_EXECUTABLE, LABELS_FILE (the ctest script to
# write) and KNOWN_LABELS (separated by spaces). A label no one knows, or one that no test
# carries, fails the build: a preset that chose it would otherwise run nothing and pass.

cmake_minimum_required(VERSION 3.25)

set(listing "${LABELS_FILE}.json")
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests "--gtest_output=json:${listing}"
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "test labels: ${TEST_EXECUTABLE} could not list its tests (${status})")
endif()
file(READ "${listing}" json)
string(REPLACE " " ";" KNOWN_LABELS "${KNOWN_LABELS}")

set(script "")
set(used "")
string(JSON suites LENGTH "${json}" testsuites)
math(EXPR last_suite "${suites} - 1")
foreach(i RANGE ${last_suite})
  string(JSON suite GET "${json}" testsuites ${i})
  string(JSON suite_name GET "${suite}" name)
  string(REGEX REPLACE "^DISABLED_" "" suite_name "${suite_name}")
  string(JSON tests LENGTH "${suite}" testsuite)
  math(EXPR last_test "${tests} - 1")
  foreach(j RANGE ${last_test})
    string(JSON test GET "${suite}" testsuite ${j})
    string(JSON test_name GET "${test}" name)
    string(REGEX REPLACE "^DISABLED_" "" test_name "${test_name}")
    string(JSON file GET "${test}" file)
    # Each file is read once.
    string(MD5 key "${file}")
    if(NOT DEFINED labels_${key})
      set(labels_${key} "")
      if(EXISTS "${file}")
        file(STRINGS "${file}" line REGEX "^// ctest labels:" LIMIT_COUNT 1)
        string(REGEX REPLACE "^// ctest labels:[ ]*" "" line "${line}")
        string(REGEX REPLACE "[ ]+" ";" line "${line}")
        foreach(label IN LISTS line)
          if(NOT label IN_LIST KNOWN_LABELS)
            message(FATAL_ERROR "test labels: ${file} names the label \"${label}\"; the known ones are ${KNOWN_LABELS}")
          endif()
        endforeach()
        set(labels_${key} "${line}")
      endif()
    endif()
    if(labels_${key})
      string(APPEND script "set_tests_properties([==[${suite_name}.${test_name}]==] PROPERTIES LABELS \"${labels_${key}}\")\n")
      list(APPEND used ${labels_${key}})
    endif()
  endforeach()
endforeach()

foreach(label IN LISTS KNOWN_LABELS)
  if(NOT label IN_LIST used)
    message(FATAL_ERROR "test labels: no test carries the label \"${label}\"")
  endif()
endforeach()
file(WRITE "${LABELS_FILE}" "${script}")
