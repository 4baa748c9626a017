// The reference of the idle CPU benchmark: a program that does nothing but
// wake once a second, as the idle service does, for the seconds it is given
// (default 60). Whatever it costs is what Wine charges any such program.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    int seconds = argc > 1 ? atoi(argv[1]) : 60;
    for (int i = 0; i < seconds; ++i) Sleep(1000);
    return 0;
}
