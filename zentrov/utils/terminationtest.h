// The stop request that long computations poll.
#ifndef ZENTROV_UTILS_TERMINATIONTEST_H
#define ZENTROV_UTILS_TERMINATIONTEST_H

#include "zentrov/utils/exception.h"

#include <string>

namespace zent {

// Polled by the search and the other long-running components. The base never
// stops anything; an implementation that wants the running computation to end
// throws `terminated` from `operator()`, and the exception passes unchanged
// through every component up to the caller.
class TerminationTest {
public:
    class terminated : public Exception {
    public:
        explicit terminated(const std::string& msg) : Exception(msg) {}
    };

    virtual ~TerminationTest();
    virtual void operator()() const;
};

} // namespace zent

#endif
