# Proof, at every configure, that the kits' include paths keep the direction
# support <- kernel <- storage, app <- interface: a one-line source that
# includes a header is compiled with exactly the include path of a kit's
# sources. A header of a kit above must not be found; one of the kit itself
# or of its level must be, so that a refusal is the path's doing and not a
# broken probe. The configure stops when either fails.

set(TW_INCLUDE_PROBES
	# kit       header        compiles
	support     OS.h          NO
	kernel      Message.h     NO
	kernel      Entry.h       NO
	storage     Window.h      NO
	app         Window.h      NO
	kernel      OS.h          YES
	storage     Message.h     YES
	app         Entry.h       YES
)

function(tw_probe_include kit header expected)
	get_target_property(directories tailwright-${kit} INCLUDE_DIRECTORIES)
	list(TRANSFORM directories PREPEND -I)
	set(probe_dir ${CMAKE_CURRENT_BINARY_DIR}/include-direction)
	string(MAKE_C_IDENTIFIER "${kit}_${header}" stem)
	file(WRITE ${probe_dir}/${stem}.cpp "#include <${header}>\n")
	# Compiled only, never linked.
	set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
	try_compile(compiled ${probe_dir}/${stem} SOURCES ${probe_dir}/${stem}.cpp
		COMPILE_DEFINITIONS ${directories}
		CXX_STANDARD 20
		OUTPUT_VARIABLE output)
	if(compiled AND NOT expected)
		message(FATAL_ERROR "The ${kit} kit can include <${header}>, which lies above it.")
	elseif(NOT compiled AND expected)
		message(FATAL_ERROR "The ${kit} kit cannot include <${header}>:\n${output}")
	endif()
endfunction()

set(probes ${TW_INCLUDE_PROBES})
while(probes)
	list(POP_FRONT probes kit header expected)
	tw_probe_include(${kit} ${header} ${expected})
endwhile()
message(STATUS "Include direction of the platform's kits: checked")
