# Run at install time, so that the menu entry and the file-manager actions
# name the programs where they were really installed (cmake --install
# --prefix ...): a launcher need not find them on PATH.
set(TW_BINDIR "${CMAKE_INSTALL_PREFIX}/${TW_PROGRAMS_DIR}")
# addon-host is one of the platform's helpers, off everybody's PATH.
set(TW_HELPERDIR "${CMAKE_INSTALL_PREFIX}/${TW_PRIVATE_DIR}")
set(share "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share")
set(actions "${share}/tailwright/file-manager-actions")
configure_file("${TW_DESKTOP_DIR}/tailwright.desktop.in"
	"${share}/applications/tailwright.desktop" @ONLY)
configure_file("${TW_DESKTOP_DIR}/nautilus-script.in" "${actions}/nautilus/Correct extensions" @ONLY)
file(CHMOD "${actions}/nautilus/Correct extensions"
	PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
	WORLD_READ WORLD_EXECUTE)
configure_file("${TW_DESKTOP_DIR}/thunar-action.xml.in" "${actions}/thunar/uca-action.xml" @ONLY)
configure_file("${TW_DESKTOP_DIR}/tailwright.nemo_action.in"
	"${share}/nemo/actions/tailwright.nemo_action" @ONLY)
configure_file("${TW_DESKTOP_DIR}/tailwright-servicemenu.desktop.in"
	"${share}/kio/servicemenus/tailwright.desktop" @ONLY)
message(STATUS "Installing: file-manager actions for ${TW_BINDIR}")
