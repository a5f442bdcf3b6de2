# Where the built files go, the same in the build tree and under an install
# prefix (/usr for the Debian package):
#
#   bin/              the programs people run: TW_PROGRAMS
#   lib/tailwright/   the platform's libraries and its own helpers, which no
#                     other package's PATH should see (mimeset is the
#                     platform's command, not the system's): TW_LIBRARIES,
#                     TW_HELPERS
#
# The targets of these lists that exist are installed by
# tw_install_layout(), which the top-level list calls after every
# directory; other install rules of theirs are not needed.
set(TW_PROGRAMS_DIR bin)
set(TW_PRIVATE_DIR lib/tailwright)
set(TW_PROGRAMS Tailwright tailwright-undo)
set(TW_HELPERS mimeset-alone addon-host tailwright-detector tailwright-notice)
set(TW_LIBRARIES tailwright-platform tailwright-display tailwright-notifier tailwright-addon)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${TW_PROGRAMS_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${TW_PRIVATE_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# Where the installation's directories lie, and its root as the platform
# finds it from the helpers' directory: definitions for the support kit's
# sources (support/InstallDirectory.cpp), wherever they are compiled.
file(RELATIVE_PATH TW_ROOT_FROM_PRIVATE_DIR /${TW_PRIVATE_DIR} /)
add_library(tailwright-layout INTERFACE)
target_compile_definitions(tailwright-layout INTERFACE
	TW_PROGRAMS_DIR="${TW_PROGRAMS_DIR}" TW_PRIVATE_DIR="${TW_PRIVATE_DIR}"
	TW_ROOT_FROM_PRIVATE_DIR="${TW_ROOT_FROM_PRIVATE_DIR}")
# Programs anywhere one level below the tree (bin/, tests/, bench/) find the
# libraries; helpers and the libraries beside them override this with $ORIGIN.
file(RELATIVE_PATH libraries_from_programs /${TW_PROGRAMS_DIR} /${TW_PRIVATE_DIR})
set(CMAKE_INSTALL_RPATH "$ORIGIN/${libraries_from_programs}")
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)

# A stripped install (the package) strips with binutils' strip, as Debian's
# packages are: llvm-strip 14 refuses mimeset, a static glibc program ("Link
# field value ... is not a symbol table"). Each target's directory reads it.
find_program(TW_GNU_STRIP NAMES strip REQUIRED)
set(CMAKE_STRIP ${TW_GNU_STRIP} CACHE FILEPATH "The strip of a stripped install" FORCE)

# tw_install_layout(): output directories and install rules of the targets
# the lists name, where they exist.
function(tw_install_layout)
	foreach(program IN LISTS TW_PROGRAMS)
		if(TARGET ${program})
			install(TARGETS ${program} RUNTIME DESTINATION ${TW_PROGRAMS_DIR})
		endif()
	endforeach()
	# The lowercase name people type.
	install(CODE "file(CREATE_LINK Tailwright
		\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TW_PROGRAMS_DIR}/tailwright\" SYMBOLIC)")
	foreach(helper IN LISTS TW_HELPERS)
		if(TARGET ${helper})
			set_target_properties(${helper} PROPERTIES
				RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${TW_PRIVATE_DIR}
				INSTALL_RPATH "$ORIGIN")
			install(TARGETS ${helper} RUNTIME DESTINATION ${TW_PRIVATE_DIR})
		endif()
	endforeach()
	foreach(library IN LISTS TW_LIBRARIES)
		if(TARGET ${library})
			set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
			install(TARGETS ${library} LIBRARY DESTINATION ${TW_PRIVATE_DIR})
		endif()
	endforeach()
endfunction()
