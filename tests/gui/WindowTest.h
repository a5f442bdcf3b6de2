// WindowTest: the fixture of the tests of the real program's window, and
// what they act with. Each test gives the program a settings directory and
// a runtime directory of its own, and looks at the settings file, the files
// and the process from outside, through xdotool and real drags.
#pragma once

#include "TestFiles.h"
#include "gui/Program.h"
#include "gui/XSession.h"
#include "gui/XSessionTest.h"

#include <File.h>
#include <Message.h>
#include <Point.h>

#include <memory>
#include <string>
#include <vector>

namespace window_testing {

using xsession::WindowId;

const std::string kProgram = TEST_BIN_DIR "/Tailwright";
const std::string kAddon = TEST_HELPER_DIR "/" TEST_ADDON_NAME;
const std::string kNoType = "file.GetAttrInfo(BEOS:TYPE)B_ENTRY_NOT_FOUND \n";

// Where the controls lie in the content area, in the window's units: a
// point inside the button of each style, the About button and the dropzone.
struct Spot {
	int x, y;
};
const Spot kStyleRadios[] = {{20, 15}, {20, 35}, {20, 55}, {20, 75}};
const Spot kAboutButton = {117, 72};
const Spot kDropzone = {195, 45};

// Whether the tests' own connection to the X server is open.
bool connected();
// The viewable windows of a title (the About alert shares the main window's).
std::vector<WindowId> viewable_windows(const char* title);

struct Geometry {
	int x, y, width, height;
};

Geometry geometry(WindowId window);
int click(int x, int y);
// A spot of a window drawn `scale` times as large as its units.
int click(const Geometry& window, Spot spot, int scale = 1);
// A real drag from another process onto the dropzone; 0 when it was taken.
int drag(const Geometry& window, const std::vector<std::string>& paths);
WindowId wait_for_popup();
// The style menu's three items stand in a column; `item` counts from 0.
int choose(WindowId popup, int item);
// xdotool's keys, pressed in turn ("Tab", "shift+Tab", "Return", "space").
int press(const std::vector<std::string>& keys);
// Gives the window the keyboard focus, as a click on its title would.
bool focus(WindowId window);

// The settings file's bytes as the window writes them: "winloc", then
// "CorrectionStyle", nothing else.
std::string settings_bytes(BPoint corner, int8 style);

class WindowTest : public XSessionTest {
protected:
	void SetUp() override;

	std::vector<std::string> Environment(std::vector<std::string> more = {}) const;
	std::unique_ptr<Program> Start(std::vector<std::string> argv,
		std::vector<std::string> environment = {});
	std::unique_ptr<Program> StartWindow(std::vector<std::string> environment = {});
	// The one main window, once it is on the screen.
	WindowId MainWindow();
	// The About alert: the other window of that title.
	WindowId Alert(WindowId main);

	std::string SettingsPath() const { return fSettings / "Quenlow.Tailwright"; }
	void SaveSettings(BPoint corner, int8 style);
	void SaveStyle(int8 style) { SaveSettings(BPoint(300, 200), style); }
	bool SettingsBecome(BPoint corner, int8 style);
	// Closes the main window as its close box does; the program's exit status.
	int Close(WindowId window, Program* program);
	// Two misnamed files: a PNG image named .jpg and a PDF without extension.
	std::vector<std::string> MisnamedFiles();

	testing_files::ScratchDirectory fFiles;
	testing_files::ScratchDirectory fSettings;
	testing_files::ScratchDirectory fRuntime;
	testing_files::ScratchDirectory fLogs;
	int fStarted = 0;
};

}  // namespace window_testing
