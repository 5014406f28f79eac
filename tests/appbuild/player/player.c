/* A stand-in for the Windows player: a real 32-bit program image with resources of its own,
   for the resource writer's tests. It does nothing when run. */
int main(void) { return 0; }
