#pragma once

#include <exception>

// Work whose result is dropped without a word: a cancelled sign-in, a stopped listener, a token
// refresh overtaken by a new sign-in. Never shown to the user.
class OperationCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "operation cancelled"; }
};
