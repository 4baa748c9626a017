/*
 * Hands the command line to ServiceProgramMain and returns its answer as the exit code.
 */
#include "engine/service_host.h"

int main(int argc, char** argv) { return ServiceProgramMain(argc, argv); }
