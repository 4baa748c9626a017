#include "actions/action_factory.h"
#include "engine/service_host.h"

int main(int argc, char** argv) {
    // Before any task pool can be read: the engine knows the action classes
    // only through the factory the program installs.
    RegisterActionClasses();
    return ServiceProgramMain(argc, argv);
}
