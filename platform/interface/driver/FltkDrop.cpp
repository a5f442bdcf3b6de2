/*
 * Install() puts a filter ahead of FLTK that looks at each XdndEnter message, notes in
 * gDragOffersFiles whether the source offers a uri-list, and if so rewrites the message in place.
 * Later steps of the drag read that flag, and MakeDropMessage() turns the dropped list into refs.
 * The atoms stay None until Install() has run, which needs FLTK's display open.
 */
#include "FltkDrop.h"

#include "UriList.h"

#include <AppDefs.h>
#include <Entry.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <X11/Xatom.h>
#include <limits.h>
#include <unistd.h>

namespace {

bool gDragOffersFiles = false;
Atom gUriListAtom = None;
Atom gEnterAtom = None;
Atom gTypeListAtom = None;

bool source_offers(Window source, const long* data, Atom wanted)
{
	for (int i = 2; i <= 4; i++) {
		if (static_cast<Atom>(data[i]) == wanted)
			return true;
	}
	// Bit 0 says that the source has more than the three types held in the message; the full list
	// is then a property of its window.
	if ((data[1] & 1) == 0)
		return false;
	Atom type;
	int format;
	unsigned long count, remaining;
	unsigned char* list = nullptr;
	bool found = false;
	if (XGetWindowProperty(fl_display, source, gTypeListAtom, 0, 0x8000000L, False,
			XA_ATOM, &type, &format, &count, &remaining, &list) == Success
		&& type == XA_ATOM && format == 32 && list != nullptr) {
		// Xlib returns format 32 data as an array of longs, the size of an Atom, even where a long
		// has 64 bits.
		const Atom* atoms = reinterpret_cast<const Atom*>(list);
		for (unsigned long i = 0; i < count && !found; i++)
			found = atoms[i] == wanted;
	}
	if (list != nullptr)
		XFree(list);
	return found;
}

// Runs before FLTK sees the event; 0 lets FLTK go on with it.
int filter_xdnd_enter(void* event, void*)
{
	XEvent* xevent = static_cast<XEvent*>(event);
	if (xevent->type != ClientMessage || xevent->xclient.message_type != gEnterAtom)
		return 0;
	long* data = xevent->xclient.data.l;
	gDragOffersFiles = source_offers(static_cast<Window>(data[0]), data, gUriListAtom);
	if (gDragOffersFiles) {
		// Clearing bit 0 keeps FLTK from fetching the full list. The protocol version in the top
		// byte stays: 0x05000001 becomes 0x05000000.
		data[1] &= ~1L;
		data[2] = static_cast<long>(gUriListAtom);
		data[3] = None;
		data[4] = None;
	}
	return 0;
}

std::string host_name()
{
	// The last byte is never handed out, so a truncated name still ends in a null.
	char name[HOST_NAME_MAX + 1] = {};
	if (gethostname(name, sizeof(name) - 1) != 0)
		return std::string();
	return name;
}

}  // namespace

void FltkDrop::Install()
{
	// The atom doubles as the mark that the filter is in place.
	if (gUriListAtom != None)
		return;
	gUriListAtom = XInternAtom(fl_display, "text/uri-list", False);
	gEnterAtom = XInternAtom(fl_display, "XdndEnter", False);
	gTypeListAtom = XInternAtom(fl_display, "XdndTypeList", False);
	Fl::add_system_handler(filter_xdnd_enter, nullptr);
}

bool FltkDrop::IsDropEvent(int event)
{
	switch (event) {
		case FL_DND_ENTER:
		case FL_DND_DRAG:
		case FL_DND_LEAVE:
		case FL_DND_RELEASE:
		case FL_PASTE:
			return true;
		default:
			return false;
	}
}

bool FltkDrop::DragOffersFiles()
{
	return gDragOffersFiles;
}

bool FltkDrop::MakeDropMessage(const char* uriList, int length, BMessage* message)
{
	if (uriList == nullptr || length <= 0)
		return false;
	static const std::string hostName = host_name();
	// Emptied first, so that refs found at the end come from this list alone; a false result can
	// still leave the message cleared.
	message->MakeEmpty();
	message->what = B_SIMPLE_DATA;
	for (const std::string& path : parse_uri_list(uriList, length, hostName.c_str())) {
		entry_ref ref;
		if (get_ref_for_path(path.c_str(), &ref) == B_OK && BEntry(&ref).Exists())
			message->AddRef("refs", &ref);
	}
	return message->HasRef("refs");
}
