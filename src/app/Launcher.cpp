// The `halvorn` executable. It links no Qt, so that Claude Code's hook, run at every tool
// event, starts in a few milliseconds; every other use loads the program proper, a library
// installed beside the modules, and hands it the command line.

#include "app/ClaudeHookMode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *launcherLibraryName = "libhalvorn-program.so";

// The folder of this executable, from the kernel rather than the command line, the environment
// or the working folder: nobody can make the launcher load another file.
std::string launcherFolder()
{
    std::vector<char> path(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return {};
        }
        if (std::size_t(length) < path.size()) {
            const std::string executable(path.data(), std::size_t(length));
            return executable.substr(0, executable.rfind('/'));
        }
        path.resize(path.size() * 2);
    }
}

// The program library: beside the launcher in the build tree, in the module folder once
// installed.
std::string launcherLibrary(const std::string &folder)
{
    const std::string candidates[] = {
        folder + '/' + launcherLibraryName,
        folder + '/' + HALVORN_MODULE_INSTALL_RELATIVE + '/' + launcherLibraryName,
    };
    for (const std::string &candidate : candidates) {
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0) {
            return candidate;
        }
    }
    return candidates[1];
}

} // namespace

int main(int argc, char *argv[])
{
    if (ClaudeHookMode::requested(argc, argv)) {
        return ClaudeHookMode::run(argc, argv);
    }
    const std::string folder = launcherFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "Halvorn cannot start: its own location is unknown (%s).\n",
                     std::strerror(errno));
        return 1;
    }
    const std::string library = launcherLibrary(folder);
    // Global, so that the modules the program loads later find its types in it.
    void *program = ::dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!program) {
        std::fprintf(stderr, "Halvorn cannot start: its program library could not be loaded (%s).\n",
                     ::dlerror());
        return 1;
    }
    using Entry = int (*)(int, char *[]);
    const auto entry = reinterpret_cast<Entry>(::dlsym(program, "halvorn_main"));
    if (!entry) {
        std::fprintf(stderr, "Halvorn cannot start: %s is not Halvorn's program library.\n", library.c_str());
        return 1;
    }
    return entry(argc, argv);
}
