// A program that carries the application's resources, for resources_test.
#include <cstdio>

int main()
{
	printf("probe runs\n");
	return 0;
}
