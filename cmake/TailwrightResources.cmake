# Build steps of an application's executable: its resources, and its second
# use as an add-on that a file manager loads.

# tw_add_resources(target text)
#   Compiles the resource text (see tools/rescomp/ResourceText.h) into the
#   ".resources" section of the target, where BResources finds it.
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

# tw_make_loadable(target)
#   Clears DF_1_PIE in the target's dynamic section after each link
#   (tools/clear-pie): glibc refuses to dlopen an executable that carries it,
#   and without it the one file both runs and loads. The target must still
#   export what a loader looks up (ENABLE_EXPORTS, or
#   -Wl,--export-dynamic-symbol=NAME).
function(tw_make_loadable target)
	add_custom_command(TARGET ${target} POST_BUILD
		COMMAND clear-pie $<TARGET_FILE:${target}>
		VERBATIM)
	add_dependencies(${target} clear-pie)
endfunction()
