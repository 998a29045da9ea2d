#include "app/HalvornApp.h"

int main(int argc, char *argv[])
{
    return HalvornApp::main(argc, argv);
}
