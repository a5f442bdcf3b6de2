# What an installation holds beside the targets (manual pages, the package's
# own documents) and the Debian package that `cmake --build build --target
# package` makes of it (CPack's DEB generator, under /usr).

find_program(GZIP_PROGRAM gzip REQUIRED)
set(TW_MAINTAINER "Tailwright team <${TW_CONTACT_EMAIL}>")

# tw_gzip(source output): `output`, gzipped as Debian wants it (-9n), made
# whenever `source` changes; appended to tw_gzipped.
macro(tw_gzip source output)
	add_custom_command(OUTPUT ${output}
		COMMAND sh -c "${GZIP_PROGRAM} -9nc \"$0\" >\"$1\"" ${source} ${output}
		DEPENDS ${source}
		VERBATIM)
	list(APPEND tw_gzipped ${output})
endmacro()

# A manual page for each program of the layout that is built.
set(tw_gzipped)
set(man_dir ${CMAKE_BINARY_DIR}/share/man/man1)
file(MAKE_DIRECTORY ${man_dir})
foreach(program IN LISTS TW_PROGRAMS)
	if(TARGET ${program} AND EXISTS ${CMAKE_SOURCE_DIR}/docs/man/${program}.1)
		tw_gzip(${CMAKE_SOURCE_DIR}/docs/man/${program}.1 ${man_dir}/${program}.1.gz)
		install(FILES ${man_dir}/${program}.1.gz DESTINATION share/man/man1)
	endif()
endforeach()
# The lowercase name's page is the program's.
install(CODE "file(CREATE_LINK Tailwright.1.gz
	\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/man/man1/tailwright.1.gz\" SYMBOLIC)")

# The documents every Debian package carries, and lintian's overrides.
set(doc_dir ${CMAKE_BINARY_DIR}/share/doc/tailwright)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${doc_dir}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${doc_dir}/changelog @ONLY)
tw_gzip(${doc_dir}/changelog ${doc_dir}/changelog.gz)
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz DESTINATION share/doc/tailwright)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
	DESTINATION share/lintian/overrides RENAME tailwright)
add_custom_target(tailwright-documents ALL DEPENDS ${tw_gzipped})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tailwright)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TW_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "give files the extension that matches their content")
set(CPACK_PACKAGE_DESCRIPTION
"Tailwright detects each file's type afresh from its bytes (libmagic), looks up
the type's preferred extension in the freedesktop MIME database and renames
the file, never replacing another file and putting the old name back whenever
something goes wrong. It runs as a command line, as a small window that files
are dropped on, and as actions of the Nautilus, Nemo, Thunar, Caja, PCManFM
and Dolphin file managers, for the selected files or every file inside the
selected folders; tailwright-undo takes a job back.")
# The install scripts see /usr as the prefix, so that the desktop entry and
# the file-manager actions name the programs where the package puts them.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as cmake/TailwrightLayout.cmake says.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TW_HOMEPAGE_URL})
# dpkg-shlibdeps computes the libraries' packages; these are what they read
# at run time: libmagic's database (mimeset is linked statically) and the
# MIME database. xdg-open starts the browser for the About alert's homepage
# and the viewer of a job's report (the notification's "Details");
# Nautilus takes the actions from an extension that python3-nautilus loads,
# a small bridge without Nautilus itself. The Thunar and Caja plugins link
# none of their file managers' libraries (desktop/plugins/), so the package
# depends on no file manager.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libmagic-mgc, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, python3-nautilus")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
