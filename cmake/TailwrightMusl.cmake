# Small C programs linked statically with musl (Debian's musl-tools), which
# start without glibc's survey of the processor (tools/mimeset/). musl-gcc
# is not the tree's compiler, so such a program is a custom command; it is
# optimised as the tree's build type has the C compiler optimise (Debug
# -O0 -g, RelWithDebInfo -O2 -g, Release -O3). The sanitizers' runtimes
# need glibc: in a tree built with UndefinedBehaviorSanitizer the program
# traps on undefined behaviour, a runtime of no library; no other sanitizer
# reaches it.

find_program(TW_MUSL_GCC musl-gcc REQUIRED)

# tw_add_musl_program(NAME DESTINATION dir SOURCES source... [INCLUDES dir...]
#                     [AFTER dir...] [DEPENDS header...])
#   The target NAME builds the program into dir of the build tree, and the
#   install puts it into dir of the prefix, stripped in a stripped install as
#   install(TARGETS) strips the others. The folders of AFTER are searched
#   after the C library's, so that no header there can stand in for one of
#   the library; DEPENDS names the headers the sources include.
function(tw_add_musl_program name)
	cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DESTINATION" "SOURCES;INCLUDES;AFTER;DEPENDS")
	list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
	set(program ${CMAKE_BINARY_DIR}/${ARG_DESTINATION}/${name})
	string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
	separate_arguments(flags UNIX_COMMAND "${CMAKE_C_FLAGS_${build_type}}")
	if(TW_SANITIZE MATCHES "undefined")
		list(APPEND flags -fsanitize=undefined -fsanitize-undefined-trap-on-error)
	endif()
	# The definitions of every source of the tree (TW_FAULT_HOOKS).
	get_directory_property(definitions COMPILE_DEFINITIONS)
	list(TRANSFORM definitions PREPEND -D)
	list(TRANSFORM ARG_INCLUDES PREPEND -I)
	list(TRANSFORM ARG_AFTER PREPEND -idirafter)
	add_custom_command(OUTPUT ${program}
		COMMAND ${TW_MUSL_GCC} -std=c11 ${flags} -Wall -Wextra -Werror -static
			${definitions} ${ARG_INCLUDES} ${ARG_AFTER} -o ${program} ${ARG_SOURCES}
		DEPENDS ${ARG_SOURCES} ${ARG_DEPENDS}
		COMMENT "Building ${name} with musl"
		VERBATIM)
	add_custom_target(${name} ALL DEPENDS ${program})
	install(PROGRAMS ${program} DESTINATION ${ARG_DESTINATION})
	install(CODE "if(CMAKE_INSTALL_DO_STRIP)
		execute_process(COMMAND ${CMAKE_STRIP}
			\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_DESTINATION}/${name}\")
	endif()")
endfunction()
