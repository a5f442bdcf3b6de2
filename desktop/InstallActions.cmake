# Run at install time, so that the menu entry and the file-manager actions
# name the programs where they were really installed (cmake --install
# --prefix ...): a launcher need not find them on PATH. The Thunar and Caja
# plugins (plugins/) find them from their own place.
set(TW_BINDIR "${CMAKE_INSTALL_PREFIX}/${TW_PROGRAMS_DIR}")
# addon-host is one of the platform's helpers, off everybody's PATH; the
# add-on it loads lies beside it.
set(TW_HELPERDIR "${CMAKE_INSTALL_PREFIX}/${TW_PRIVATE_DIR}")
set(TW_ADDON "${TW_HELPERDIR}/${TW_ADDON_NAME}")
set(share "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share")
# Source, and where it goes under share/.
set(entries
	tailwright.desktop.in applications/tailwright.desktop
	tailwright.nemo_action.in nemo/actions/tailwright.nemo_action
	tailwright-inside.nemo_action.in nemo/actions/tailwright-inside.nemo_action
	nautilus-extension.py.in nautilus-python/extensions/tailwright.py
	file-manager-action.desktop.in file-manager/actions/tailwright.desktop
	file-manager-action-inside.desktop.in file-manager/actions/tailwright-inside.desktop
	tailwright-servicemenu.desktop.in kio/servicemenus/tailwright.desktop
	tailwright-inside-servicemenu.desktop.in kio/servicemenus/tailwright-inside.desktop)
while(entries)
	list(POP_FRONT entries source destination)
	configure_file("${TW_DESKTOP_DIR}/${source}" "${share}/${destination}" @ONLY)
endwhile()
message(STATUS "Installing: file-manager actions for ${TW_BINDIR}")
