#include "support/TestCases.h"

#include "model/common/BlockingPool.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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
    std::vector<char *> arguments { argv[0] };
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}
