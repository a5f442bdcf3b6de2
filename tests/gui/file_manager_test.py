"""The file managers' actions, used as a person uses them: the build is
installed under a scratch prefix, which comes first among the system's data
directories (and plugin directories), the file manager is started on a
folder of misnamed files, everything in it is selected, the context menu is
opened with the Menu key and the action is chosen in it. Then the files
must have the names the action gives them, and nothing else may change:
hidden files, links and what they lead to stay as they are.

Each case first finds the action's item in the open menu through the
accessibility bus (AT-SPI), and the other action's item not there: a
selection of files gets "Correct extensions" alone, one of folders
"Correct extensions of the files inside" alone. It is chosen with a click
where the toolkit tells the item's place on the screen (GTK 2 and 3); GTK 4
tells none, so there the item's own accessible action chooses it. Qt shows
no context menu on the bus: there the item is found by the installed
16-pixel icon beside it in the menu's picture, and clicked.

Run inside a private X session and session bus, as CMake runs it:

    tests/gui/xsession.sh dbus-run-session -- /usr/bin/python3 \\
        tests/gui/file_manager_test.py FILE-MANAGER BUILD [SCREENSHOT.png]

With SCREENSHOT it also pictures the first case's open menu. A file
manager that is not installed is skipped (exit status 77) with a message.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
WAIT = 20  # seconds, for anything the test waits for
FILES_ACTION = "Correct extensions"
INSIDE_ACTION = "Correct extensions of the files inside"
SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../samples")


class Manager:
    def __init__(self, command, choose, plugins=None):
        self.command = command
        # "click", "action" or "icon": how the item is chosen (above).
        self.choose = choose
        # A plugin directory the file manager takes from nowhere but its
        # own place under /usr (below).
        self.plugins = plugins


MANAGERS = {
    "nemo": Manager(["nemo"], "click"),
    "nautilus": Manager(["nautilus"], "action"),
    "thunar": Manager(["thunar"], "click", "thunarx-3"),
    "caja": Manager(["caja", "--no-desktop", "--browser"], "click"),
    "pcmanfm": Manager(["pcmanfm"], "click"),
    "dolphin": Manager(["dolphin"], "icon"),
}


class Failure(Exception):
    pass


def wait_for(what, done, timeout=WAIT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = done()
        if result:
            return result
        time.sleep(0.2)
    raise Failure("timed out waiting for " + what)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True,
                          text=True).stdout


# --- The files of the two cases. ---

def copy_sample(name, to):
    shutil.copyfile(os.path.join(SAMPLES, name), to)


def make_files(folder):
    """A selection of files; what they are called afterwards."""
    os.makedirs(folder)
    copy_sample("holiday.jpg", os.path.join(folder, "holiday.jpg"))  # a PNG
    copy_sample("photo.jpeg", os.path.join(folder, "photo.jpeg"))
    copy_sample("notes.txt", os.path.join(folder, "notes.txt"))
    return ["holiday.png", "notes.txt", "photo.jpg"]


def make_folders(folder, outside):
    """A selection of one folder, files at every level below it, and what
    the folder action leaves alone; the tree afterwards."""
    trip = os.path.join(folder, "trip")
    for part in ["day 1/evening", ".cache"]:
        os.makedirs(os.path.join(trip, part))
    os.makedirs(outside)
    copy_sample("holiday.jpg", os.path.join(trip, "holiday.jpg"))
    copy_sample("invoice", os.path.join(trip, "day 1/scan"))  # a PDF
    copy_sample("photo.jpeg", os.path.join(trip, "day 1/evening/photo.jpeg"))
    copy_sample("photo.jpeg", os.path.join(trip, ".hidden.jpeg"))
    copy_sample("photo.jpeg", os.path.join(trip, ".cache/thumb.jpeg"))
    copy_sample("photo.jpeg", os.path.join(outside, "linked.jpeg"))
    os.symlink(os.path.join(outside, "linked.jpeg"), os.path.join(trip, "link.jpeg"))
    os.symlink(outside, os.path.join(trip, "elsewhere"))
    return ["trip", "trip/.cache", "trip/.cache/thumb.jpeg", "trip/.hidden.jpeg", "trip/day 1",
            "trip/day 1/evening", "trip/day 1/evening/photo.jpg", "trip/day 1/scan.pdf",
            "trip/elsewhere", "trip/holiday.png", "trip/link.jpeg"]


def tree(folder):
    """Every path below the folder, relative to it and sorted; links not followed."""
    paths = []
    for top, folders, files in os.walk(folder):
        for name in folders + files:
            paths.append(os.path.relpath(os.path.join(top, name), folder))
    return sorted(paths)


# --- The accessibility bus. ---

def menu_items(name):
    """The accessible menu items of that name, in every application."""
    import pyatspi
    found = []

    def walk(node, depth):
        try:
            count = node.childCount
        except Exception:
            return
        for index in range(min(count, 500)):
            try:
                child = node.getChildAtIndex(index)
            except Exception:
                continue
            if child is None:
                continue
            try:
                if child.getRoleName() == "menu item" and child.name == name:
                    found.append(child)
            except Exception:
                pass
            if depth < 40:
                walk(child, depth + 1)

    for application in pyatspi.Registry.getDesktop(0):
        if application is not None:
            walk(application, 0)
    return found


def on_screen(item):
    """The item's place on the screen as (x, y, width, height), when it is
    shown and its toolkit tells it."""
    import pyatspi
    try:
        if not item.getState().contains(pyatspi.STATE_SHOWING):
            return None
        box = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except Exception:
        return None
    return (box.x, box.y, box.width, box.height) if box.x >= 0 and box.width > 1 else None


# --- The file manager. ---

def wait_for_window(process):
    def window():
        try:
            found = xdotool("search", "--onlyvisible", "--pid", str(process.pid)).split()
        except subprocess.CalledProcessError:
            return None
        return found[-1] if found else None
    return wait_for("the file manager's window", window)


def geometry(window):
    values = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell",
                                                       window).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def open_context_menu(window):
    """Selects everything in the view and opens its context menu, as from
    the keyboard; a click on the view's empty part gives it the focus."""
    x, y, width, height = geometry(window)
    xdotool("mousemove", str(x + width * 3 // 4), str(y + height * 2 // 3), "click", "1")
    time.sleep(0.5)
    xdotool("key", "ctrl+a")
    time.sleep(0.3)
    xdotool("key", "Menu")


def popup_menu():
    """The open menu's place on the screen as (x, y, width, height): the
    largest mapped window that the window manager does not handle."""
    found = None
    listing = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True,
                             text=True).stdout
    for line in listing.splitlines():
        words = line.split()
        if not words or not words[0].startswith("0x"):
            continue
        info = subprocess.run(["xwininfo", "-id", words[0]], capture_output=True,
                              text=True).stdout
        if "IsViewable" not in info or "Override Redirect State: yes" not in info:
            continue
        value = {key.strip(): text.strip() for key, _, text in
                 (row.partition(":") for row in info.splitlines())}
        box = tuple(int(value[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y",
                                                 "Width", "Height"))
        if box[2] > 50 and box[3] > 50 and (found is None or box[2] * box[3] > found[2] * found[3]):
            found = box
    return found


def icon_in_menu(icon, scratch):
    """Where the menu shows the icon, as a point on the screen, or None."""
    menu = popup_menu()
    if menu is None:
        return None
    picture = os.path.join(scratch, "menu.png")
    flat = os.path.join(scratch, "icon.png")
    x, y, width, height = menu
    subprocess.run(["/usr/bin/import", "-window", "root", "-crop",
                    "%dx%d+%d+%d" % (width, height, x, y), "+repage", picture], check=True)
    # The icon as the menu draws it: over the menu's own background.
    background = subprocess.run(["/usr/bin/convert", picture, "-format", "%[pixel:p{3,3}]",
                                 "info:"], capture_output=True, text=True).stdout.strip()
    subprocess.run(["/usr/bin/convert", icon, "-background", background, "-flatten", flat],
                   check=True)
    search = subprocess.run(["/usr/bin/compare", "-metric", "RMSE", "-subimage-search", picture,
                             flat, "null:"], capture_output=True, text=True).stderr
    # "123.4 (0.0019) @ 10,234"
    try:
        distance = float(search.split("(")[1].split(")")[0])
        left, top = (int(part) for part in search.split("@")[1].split(","))
    except (IndexError, ValueError):
        return None
    return (x + left + 8, y + top + 8) if distance < 0.1 else None


class Choice:
    """The action's item in the open menu: an accessible item, or a point."""
    def __init__(self, item=None, point=None):
        self.item = item
        self.point = point


def find_action(manager, label, other, prefix, scratch):
    """The action in the menu once it shows it; the other action must not
    be there. Where the menu is off the bus, its icon is all there is to
    find, and the outcome tells which action it was."""
    if manager.choose == "icon":
        icon = os.path.join(prefix, "share/icons/hicolor/16x16/apps/tailwright.png")
        point = wait_for("the icon of \"%s\" in the context menu" % label,
                         lambda: icon_in_menu(icon, scratch), timeout=5)
        return Choice(point=point)

    def offered(name):
        # A menu that keeps items it does not offer keeps them hidden.
        return [item for item in menu_items(name)
                if manager.choose == "action" or on_screen(item)]
    item = wait_for("\"%s\" in the context menu" % label, lambda: (offered(label) or [None])[0],
                    timeout=5)
    if offered(other):
        raise Failure("the menu also offers \"%s\"" % other)
    if manager.choose == "click":
        x, y, width, height = on_screen(item)
        return Choice(item, (x + width // 2, y + height // 2))
    return Choice(item)


def screenshot(path):
    """The screen with the file manager's window and the menu over it, the
    empty root window around them trimmed away."""
    whole = path + ".screen.png"
    subprocess.run(["/usr/bin/import", "-window", "root", whole], check=True)
    subprocess.run(["/usr/bin/convert", whole, "-trim", "+repage", "-strip", path], check=True)
    os.unlink(whole)


def choose(choice, picture):
    if choice.point is not None:
        xdotool("mousemove", str(choice.point[0]), str(choice.point[1]))
        time.sleep(0.4)
    if picture:
        screenshot(picture)
    if choice.point is not None:
        xdotool("click", "1")
    else:
        choice.item.queryAction().doAction(0)


def addon_hosts_running(prefix):
    """Whether an addon-host of the scratch installation still runs."""
    host = os.path.join(prefix, "lib/tailwright/addon-host")
    for pid in os.listdir("/proc"):
        try:
            if pid.isdigit() and os.readlink("/proc/%s/exe" % pid) == host:
                return True
        except OSError:
            pass
    return False


def start_manager(manager, folder, prefix, scratch, log):
    command = manager.command + [folder]
    if manager.plugins is not None:
        # The plugin directory seen through a private mount namespace: the
        # system's plugins and the installation's, in place of the system's
        # alone. Nothing changes outside the file manager's process.
        system = os.path.join("/usr", os.environ["TW_LIBRARIES"], manager.plugins)
        seen = os.path.join(scratch, manager.plugins)
        if not os.path.isdir(seen):
            shutil.copytree(system, seen)
            # Links, which a plugin follows to find the installation's programs.
            installed = os.path.join(prefix, os.environ["TW_LIBRARIES"], manager.plugins)
            for plugin in os.listdir(installed):
                os.symlink(os.path.join(installed, plugin), os.path.join(seen, plugin))
        command = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                   'mount --bind "$1" "$2" && shift 2 && exec "$@"', "sh", seen, system] + command
    return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log)


def run_case(manager, prefix, scratch, case, picture, log):
    folder, label, other, expected = case
    process = start_manager(manager, folder, prefix, scratch, log)
    try:
        window = wait_for_window(process)
        # The view fills after the window is shown: try until the menu has it.
        for attempt in range(3):
            time.sleep(1.5)
            open_context_menu(window)
            try:
                choice = find_action(manager, label, other, prefix, scratch)
                break
            except Failure:
                if attempt == 2:
                    raise
                xdotool("key", "Escape")
        choose(choice, picture)
        wait_for("the files to be renamed", lambda: tree(folder) == expected)
        wait_for("the job to end", lambda: not addon_hosts_running(prefix))
        if tree(folder) != expected:
            raise Failure("the folder holds %s, not %s" % (tree(folder), expected))
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def prepare_environment(scratch, prefix):
    home = os.path.join(scratch, "home")
    runtime = os.path.join(scratch, "runtime")
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    architecture = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"],
                                  capture_output=True, text=True).stdout.strip()
    libraries = os.path.join("lib", architecture)
    environment = {
        "TW_LIBRARIES": libraries,
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_STATE_HOME": os.path.join(home, ".local/state"),
        "XDG_RUNTIME_DIR": runtime,
        # The installation is the system's: its data directories first.
        "XDG_DATA_DIRS": os.path.join(prefix, "share") + ":/usr/local/share:/usr/share",
        "XDG_CONFIG_DIRS": "/etc/xdg",
        "THUNARX_DIRS": os.path.join(prefix, libraries, "thunarx-3") + ":"
        + os.path.join("/usr", libraries, "thunarx-3"),
        "CAJA_EXTENSION_DIRS": os.path.join(prefix, libraries, "caja/extensions-2.0"),
        # The toolkits on the accessibility bus.
        "GTK_MODULES": "gail:atk-bridge",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_QPA_PLATFORM": "xcb",
        "GSK_RENDERER": "cairo",
        "LANG": "C.UTF-8",
    }
    for name in ["NO_AT_BRIDGE", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "PYTHONPATH"]:
        os.environ.pop(name, None)
    os.environ.update(environment)


def missing(name, manager):
    """Why the test cannot run, or None."""
    if shutil.which(manager.command[0]) is None:
        return "%s is not installed" % name
    if subprocess.run(["/usr/bin/python3", "-c", "import pyatspi"],
                      capture_output=True).returncode != 0:
        return "python3-pyatspi is not installed"
    if manager.plugins is not None and (os.geteuid() != 0 or shutil.which("unshare") is None):
        return "its plugin directory can be replaced only by root, in a mount namespace"
    if manager.plugins is not None:
        # A root that is no mount point of its own (a chroot) has no private
        # propagation to give a namespace.
        probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                               capture_output=True, text=True)
        if probe.returncode != 0:
            return "no private mount namespace can be made here (%s)" % probe.stderr.strip()
    if name == "nautilus" and not glob.glob("/usr/lib/*/nautilus/extensions-4/libnautilus-python.so"):
        return "python3-nautilus is not installed"
    return None


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in MANAGERS:
        print("usage: file_manager_test.py {%s} BUILD [SCREENSHOT]" % ",".join(MANAGERS),
              file=sys.stderr)
        return 2
    name, build = sys.argv[1], os.path.abspath(sys.argv[2])
    picture = os.path.abspath(sys.argv[3]) if len(sys.argv) == 4 else None
    manager = MANAGERS[name]
    reason = missing(name, manager)
    if reason is not None:
        print("SKIPPED: %s; the %s test did not run" % (reason, name))
        return SKIPPED
    scratch = tempfile.mkdtemp(prefix="tailwright-%s-" % name)
    try:
        prefix = os.path.join(scratch, "usr")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        prepare_environment(scratch, prefix)
        files = os.path.join(scratch, "selection")
        folders = os.path.join(scratch, "folders")
        cases = [
            ((files, FILES_ACTION, INSIDE_ACTION, make_files(files)), picture),
            ((folders, INSIDE_ACTION, FILES_ACTION,
              make_folders(folders, os.path.join(scratch, "outside"))), None),
        ]
        with open(os.path.join(scratch, "file-manager.log"), "w") as log:
            for case, shot in cases:
                label = case[1]
                try:
                    run_case(manager, prefix, scratch, case, shot, log)
                except Failure as failure:
                    log.flush()
                    with open(log.name) as output:
                        sys.stdout.write(output.read()[-4000:])
                    print("FAIL: %s, \"%s\": %s" % (name, label, failure))
                    return 1
                print("%s: \"%s\" from the context menu: all right" % (name, label))
        if tree(os.path.join(scratch, "outside")) != ["linked.jpeg"]:
            print("FAIL: %s: a link was followed" % name)
            return 1
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
