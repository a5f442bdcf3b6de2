# What every source is compiled with: the language, the build type, the
# warnings, the sanitizers of a sanitized tree and the fault table of a tree
# built for tests.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT CMAKE_BUILD_TYPE)
	set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

add_compile_options(-Wall -Wextra -Wno-multichar -Wno-four-char-constants
	-ffunction-sections -fdata-sections)

# A tree built with sanitizers: -DTW_SANITIZE=address,undefined, or thread.
# Everything in it is instrumented, the programs the tests run included.
set(TW_SANITIZE "" CACHE STRING "Sanitizers to build everything with, as -fsanitize takes them")
if(TW_SANITIZE)
	set(TW_SANITIZE_FLAGS -fsanitize=${TW_SANITIZE} -fno-omit-frame-pointer)
	if(TW_SANITIZE MATCHES "undefined")
		list(APPEND TW_SANITIZE_FLAGS -fno-sanitize-recover=all)
	endif()
	add_compile_options(${TW_SANITIZE_FLAGS})
	add_link_options(${TW_SANITIZE_FLAGS})
	# Where the test presets have the sanitizers write their reports.
	file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/sanitizer-reports)
endif()

# The fault table that tests arm (platform/support/SystemCalls.h): the test
# trees set it (CMakePresets.json); a tree that only builds the program, as
# make.sh's sample does, or that makes the package, has none.
option(TW_FAULT_HOOKS "Build the fault table that tests arm into the programs" OFF)
if(TW_FAULT_HOOKS)
	add_compile_definitions(TW_FAULT_HOOKS=1)
endif()
