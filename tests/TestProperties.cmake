# Read by ctest once the tests of every executable are known (see
# tests/CMakeLists.txt): gives each test of the list named `tests` the
# environment of every test, TW_TEST_ENVIRONMENT and
# TW_TEST_ENVIRONMENT_MODIFICATION, the labels `labels`, and "fault-hooks"
# to those whose names match `faults`.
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
