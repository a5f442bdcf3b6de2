# The tests' own helpers: a test executable of one module, and the labels
# and environment its tests get. Included by tests/CMakeLists.txt, and again
# by ctest when it reads the tests (tw_test_properties).

include(GoogleTest)

# tw_test(name [THREADED] [FAULTS regex] source...)
#   A test executable of one module, with the tests' files and definitions
#   (tailwright-test-files); it runs with the built tools in reach, in the
#   environment given to tw_write_test_properties(). Programs it runs find no
#   runtime directory, and so no detection service, unless the test gives
#   them one.
#   Its tests carry its name as a label, so that a run can pick whole
#   modules, and the labels of the test plan (CMakePresets.json):
#   THREADED, "threaded": their threads meet, so the ThreadSanitizer tree
#   runs them; FAULTS, "fault-hooks" on the tests whose names match: they arm
#   the fault table, which only a tree built with TW_FAULT_HOOKS has.
function(tw_test name)
	cmake_parse_arguments(PARSE_ARGV 1 ARG "THREADED" "FAULTS" "")
	add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
	target_link_libraries(${name} PRIVATE tailwright-platform tailwright-test-files
		EXPAT::EXPAT GTest::gtest GTest::gtest_main)
	add_dependencies(${name} tailwright-display test-mime-database)
	gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
	# Discovery passes each property one value, flattening lists; the labels
	# and the environment are given when ctest reads the tests, to the list
	# that discovery leaves in ${name}_TESTS.
	set(labels ${name})
	if(ARG_THREADED)
		list(APPEND labels threaded)
	endif()
	set_property(DIRECTORY APPEND_STRING PROPERTY TW_TEST_PROPERTIES
		"tw_test_properties(${name}_TESTS \"${labels}\" \"${ARG_FAULTS}\")\n")
endfunction()

# tw_write_test_properties(ENVIRONMENT variable... MODIFICATION change...)
#   After every tw_test() of the directory, so that the tests are known: has
#   ctest, once every discovery's own file has run, give them their labels
#   and the environment of every test.
function(tw_write_test_properties)
	cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "ENVIRONMENT;MODIFICATION")
	get_property(calls DIRECTORY PROPERTY TW_TEST_PROPERTIES)
	set(file ${CMAKE_CURRENT_BINARY_DIR}/test-properties.cmake)
	file(WRITE ${file}
		"include(${CMAKE_CURRENT_FUNCTION_LIST_FILE})\n"
		"set(TW_TEST_ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])\n"
		"set(TW_TEST_ENVIRONMENT_MODIFICATION [==[${ARG_MODIFICATION}]==])\n"
		"${calls}")
	set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# tw_test_properties(tests labels faults), run by ctest: gives each test of
# the list named `tests` the environment of every test, TW_TEST_ENVIRONMENT
# and TW_TEST_ENVIRONMENT_MODIFICATION, the labels `labels`, and
# "fault-hooks" to those whose names match `faults`.
function(tw_test_properties tests labels faults)
	foreach(test IN LISTS ${tests})
		set(all ${labels})
		if(NOT faults STREQUAL "" AND test MATCHES "${faults}")
			list(APPEND all fault-hooks)
		endif()
		set_tests_properties("${test}" PROPERTIES LABELS "${all}"
			ENVIRONMENT "${TW_TEST_ENVIRONMENT}"
			ENVIRONMENT_MODIFICATION "${TW_TEST_ENVIRONMENT_MODIFICATION}")
	endforeach()
endfunction()
