#pragma once

#include <exception>
#include <functional>
#include <utility>

// Raised by a reading whose work was given up (a superseded or cancelled refresh): its result
// is dropped and nothing is shown, so it carries no sentence for the user.
class ServiceCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "The reading was cancelled."; }
};

// Whether the work a reading belongs to was given up. Readers test it before each request and
// when each answer arrives, so a cancelled paged reading stops at the next page. A default one
// is never cancelled.
class Cancellation
{
public:
    Cancellation() = default;
    explicit Cancellation(std::function<bool()> test)
        : m_test(std::move(test))
    {
    }

    bool isCancelled() const { return m_test && m_test(); }
    // Throws ServiceCancelled once the work was given up.
    void check() const
    {
        if (isCancelled()) {
            throw ServiceCancelled();
        }
    }

private:
    std::function<bool()> m_test;
};
