#include "app/HalvornApp.h"

// The program's entry, called by the `halvorn` launcher once it has loaded this library.
extern "C" __attribute__((visibility("default"))) int halvorn_main(int argc, char *argv[])
{
    return HalvornApp::main(argc, argv);
}
