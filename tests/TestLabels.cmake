# Read by ctest once the tests of every executable are known (see
# tests/CMakeLists.txt): gives each test of the list named `tests` the labels
# `labels`, those whose names match `loading` "loads-program" too, and those
# whose names match `faults` "fault-hooks".
function(tw_label_tests tests labels loading faults)
	foreach(test IN LISTS ${tests})
		set(all ${labels})
		if(NOT loading STREQUAL "" AND test MATCHES "${loading}")
			list(APPEND all loads-program)
		endif()
		if(NOT faults STREQUAL "" AND test MATCHES "${faults}")
			list(APPEND all fault-hooks)
		endif()
		set_tests_properties("${test}" PROPERTIES LABELS "${all}")
	endforeach()
endfunction()
