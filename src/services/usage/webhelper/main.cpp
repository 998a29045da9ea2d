/*
 * Starts the helper without any page preparation and returns its exit code.
 */
#include "services/usage/webhelper/WebHelper.h"

int main(int argc, char *argv[])
{
    return WebHelper::run(argc, argv);
}
