# Build steps of an application's executable: its resources.

# tw_add_resources(target text)
#   Compiles the resource text (see build-tools/rescomp/ResourceText.h) into
#   the ".resources" section of the target, where BResources finds it.
function(tw_add_resources target text)
	get_filename_component(text ${text} ABSOLUTE)
	get_filename_component(stem ${text} NAME_WE)
	set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
	file(MAKE_DIRECTORY ${dir})
	set(source ${dir}/${stem}.c)
	add_custom_command(OUTPUT ${source}
		COMMAND rescomp --source ${source} ${text}
		DEPENDS rescomp ${text}
		COMMENT "Compiling the resources of ${target}"
		VERBATIM)
	target_sources(${target} PRIVATE ${source})
endfunction()
