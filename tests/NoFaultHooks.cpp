// A tree built without the fault table runs none of the tests that arm it
// (their label is fault-hooks): should one run anyway, it stops here rather
// than pass without its faults. Nothing is ever armed, so nothing needs
// clearing.
#include <SystemCalls.h>

#include <cstdio>
#include <cstdlib>

namespace sys {

void InjectFault(Call, int, int, int)
{
	fprintf(stderr, "This tree is built without the fault table (TW_FAULT_HOOKS).\n");
	abort();
}

void ClearFaults()
{
}

}  // namespace sys
