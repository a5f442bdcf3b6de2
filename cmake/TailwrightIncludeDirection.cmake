# Proof, at every configure, that the include paths keep the rooms'
# direction: the kits support <- kernel <- storage, app <- interface, then
# detection and the journal, which see no program, and the shipped programs
# beside it, which see no header of source/. A one-line source that includes
# a header is compiled with exactly the include path of a target's sources. A
# header of a room above must not be found; one that the target may see must
# be, so that a refusal is the path's doing and not a broken probe. The
# configure stops when either fails. Included once every directory's targets
# are known.

set(TW_INCLUDE_PROBES
	# target                header              compiles
	tailwright-support      OS.h                NO
	tailwright-kernel       Message.h           NO
	tailwright-kernel       Entry.h             NO
	tailwright-storage      Window.h            NO
	tailwright-app          Window.h            NO
	tailwright-kernel       OS.h                YES
	tailwright-storage      Message.h           YES
	tailwright-app          Entry.h             YES
	tailwright-journal      CorrectionEngine.h  NO
	tailwright-journal      Window.h            NO
	tailwright-journal      Entry.h             YES
	tailwright-undo         CorrectionEngine.h  NO
	tailwright-notice       JobRecord.h         NO
	addon-host              JobHandler.h        NO
	mimeset-alone           ExtensionRule.h     NO
	tailwright-undo         OS.h                YES
	tailwright-notice       OS.h                YES
	addon-host              OS.h                YES
	mimeset-alone           OS.h                YES
)

# tw_include_path(target variable)
#   The directories a target's sources are compiled with: its own and those
#   that the libraries it links carry, through theirs.
function(tw_include_path target variable)
	get_target_property(directories ${target} INCLUDE_DIRECTORIES)
	get_target_property(pending ${target} LINK_LIBRARIES)
	set(seen)
	while(NOT pending STREQUAL "")
		list(POP_FRONT pending library)
		# Link-only entries carry no headers; plain names are no targets.
		if(NOT TARGET "${library}" OR library IN_LIST seen)
			continue()
		endif()
		list(APPEND seen ${library})
		get_target_property(carried ${library} INTERFACE_INCLUDE_DIRECTORIES)
		get_target_property(linked ${library} INTERFACE_LINK_LIBRARIES)
		list(APPEND directories ${carried})
		list(APPEND pending ${linked})
	endwhile()
	# A property that is not set reads as NAME-NOTFOUND.
	list(FILTER directories EXCLUDE REGEX "-NOTFOUND$")
	list(REMOVE_DUPLICATES directories)
	set(${variable} ${directories} PARENT_SCOPE)
endfunction()

function(tw_probe_include target header expected)
	tw_include_path(${target} directories)
	list(TRANSFORM directories PREPEND -I)
	set(probe_dir ${CMAKE_BINARY_DIR}/include-direction)
	string(MAKE_C_IDENTIFIER "${target}_${header}" stem)
	file(WRITE ${probe_dir}/${stem}.cpp "#include <${header}>\n")
	# Compiled only, not even into an object.
	execute_process(COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only ${directories}
			${probe_dir}/${stem}.cpp
		RESULT_VARIABLE status
		OUTPUT_VARIABLE output ERROR_VARIABLE output)
	if(status EQUAL 0 AND NOT expected)
		message(FATAL_ERROR "${target} can include <${header}>, which lies above it.")
	elseif(NOT status EQUAL 0 AND expected)
		message(FATAL_ERROR "${target} cannot include <${header}>:\n${output}")
	endif()
endfunction()

set(probes ${TW_INCLUDE_PROBES})
while(probes)
	list(POP_FRONT probes target header expected)
	tw_probe_include(${target} ${header} ${expected})
endwhile()
message(STATUS "Include direction of the kits, the journal and the shipped programs: checked")
