// fault_probe: two attribute removals and two renames of FILE, in a process
// of its own, so that a test sees what the faults that TAILWRIGHT_FAULTS
// arms when the platform loads do to them. Prints each call's status in
// hex, one a line.
//
//   fault_probe FILE

#include <Entry.h>
#include <Node.h>
#include <TypeConstants.h>

#include <cstdio>

static void print_status(status_t status)
{
	printf("%#x\n", static_cast<unsigned>(status));
}

int main(int argc, char** argv)
{
	if (argc != 2)
		return 2;
	BNode node(argv[1]);
	if (node.WriteAttr("t", B_STRING_TYPE, 0, "v", 1) != 1)
		return 1;
	print_status(node.RemoveAttr("t"));
	print_status(node.RemoveAttr("t"));
	BEntry entry(argv[1]);
	print_status(entry.Rename("a"));
	print_status(entry.Rename("b"));
	return 0;
}
