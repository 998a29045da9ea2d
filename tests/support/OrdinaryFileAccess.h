#pragma once

#include <optional>
#include <sys/fsuid.h>
#include <unistd.h>

// While it lives, files are reached as an ordinary user when the test runs as root, so that
// folder permissions hold for it too.
class OrdinaryFileAccess
{
public:
    OrdinaryFileAccess()
    {
        if (::geteuid() == 0) {
            m_previous = ::setfsuid(65534);
        }
    }
    ~OrdinaryFileAccess()
    {
        if (m_previous) {
            ::setfsuid(*m_previous);
        }
    }
    OrdinaryFileAccess(const OrdinaryFileAccess &) = delete;
    OrdinaryFileAccess &operator=(const OrdinaryFileAccess &) = delete;

private:
    std::optional<int> m_previous;
};
