# The platform's kits (platform/CMakeLists.txt). A kit is two targets: its
# headers, an interface library whose include path is the kit's folder and
# the folders of the kits it sees, and its objects, compiled with it. The
# objects go where a kit is linked in (the platform library, the program,
# the platform's archive); whatever only compiles against a kit (a library
# that a process loads beside the platform, the detection, the journal)
# links its headers.

# tw_platform_kit(KIT [SEES kit...] SOURCES source...)
#   tailwright-KIT-headers and the object library tailwright-KIT, from the
#   folder KIT of the calling directory.
function(tw_platform_kit kit)
	cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SEES;SOURCES")
	list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/${kit}/)
	list(TRANSFORM ARG_SEES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
	add_library(tailwright-${kit}-headers INTERFACE)
	target_include_directories(tailwright-${kit}-headers
		INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/${kit} ${ARG_SEES})
	add_library(tailwright-${kit} OBJECT ${ARG_SOURCES})
	target_link_libraries(tailwright-${kit} PUBLIC tailwright-${kit}-headers)
endfunction()
