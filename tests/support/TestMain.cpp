#include "support/TestCases.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

// Runs the class named first on the command line with the rest of it, as its own program would.
int main(int argc, char *argv[])
{
    const auto found = argc > 1 ? registry().find(argv[1]) : registry().end();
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
