#pragma once

// The process entry: reads the command line before anything of the interface exists and
// chooses between an unattended mode and the normal run.
namespace HalvornApp {

int main(int argc, char *argv[]);

} // namespace HalvornApp
