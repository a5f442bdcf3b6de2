/*
 * Does nothing, linked statically: starting it costs an exec and a process's
 * set-up and teardown, with no library to load.
 */
int main(void)
{
	return 0;
}
