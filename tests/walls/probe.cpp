// One header included by a library's users: the wall tests compile this with the
// include roots of a library and a header named by the test. A refused header does
// not compile; its control, a header the same library may reach, must compile.
#include MESHLOOK_PROBE_HEADER

int MeshlookWallProbe()
{
    return 0;
}
