// A program that carries the application's resources, for resources_test
// and loadable_test: it runs, and loaded as a library it answers through
// the C function it exports.
#include <cstdio>

extern "C" int probe_answer()
{
	return 42;
}

int main()
{
	printf("probe runs: %d\n", probe_answer());
	return 0;
}
