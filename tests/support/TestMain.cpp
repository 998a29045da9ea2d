#include "support/TestCases.h"

#include "model/common/BlockingPool.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::map<std::string, TestCases::Run> &registry()
{
    static std::map<std::string, TestCases::Run> cases;
    return cases;
}

const char *runningCase = "";

} // namespace

TestCases::Registration::Registration(const char *name, Run run)
{
    registry().emplace(name, run);
}

const char *TestCases::current()
{
    return runningCase;
}

int TestCases::finishWork(int status)
{
    if (!BlockingPool::finish(std::chrono::seconds(2))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

namespace {

// Runs every class, each in a process of its own as CTest runs them, and fails when one fails.
int runAll(char *program)
{
    int failed = 0;
    for (const auto &[name, run] : registry()) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("fork");
            return 2;
        }
        if (child == 0) {
            char *arguments[] = { program, const_cast<char *>(name.c_str()), nullptr };
            ::execv("/proc/self/exe", arguments);
            std::perror("execv");
            ::_exit(127);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed\n", name.c_str());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

// A test never writes into the account's own home: where HOME is still that folder (no wrapper
// gave the class a home of its own), HOME and the XDG data, config, cache and state folders move
// into a throwaway folder for this class, which the caller removes when the class ends. Empty when
// nothing moved.
std::filesystem::path moveHomeAside()
{
    const char *home = std::getenv("HOME");
    const passwd *account = ::getpwuid(::getuid());
    if (home != nullptr && account != nullptr && account->pw_dir != nullptr
        && std::filesystem::path(home) != std::filesystem::path(account->pw_dir)) {
        return {};
    }
    const char *temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp")
        + "/halvorn-test-home.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return {};
    }
    const std::filesystem::path folder(pattern);
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder / ".local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (folder / ".cache").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folder / ".local/state").c_str(), 1);
    return folder;
}

} // namespace

// Runs the class named first on the command line with the rest of it, as its own program would;
// with nothing on the command line, runs every class.
int main(int argc, char *argv[])
{
    if (argc == 1) {
        return runAll(argv[0]);
    }
    const auto found = registry().find(argv[1]);
    if (found == registry().end()) {
        std::fprintf(stderr, "Usage: %s TEST-CLASS [Qt Test arguments]\nTest classes:\n", argv[0]);
        for (const auto &[name, run] : registry()) {
            std::fprintf(stderr, "  %s\n", name.c_str());
        }
        return 2;
    }
    runningCase = found->first.c_str();
    const std::filesystem::path home = moveHomeAside();
    std::vector<char *> arguments { argv[0] };
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    const int status = found->second(argc - 1, arguments.data());
    if (!home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    return status;
}
