#ifndef EXPRESSION_API_MANAGER_H
#define EXPRESSION_API_MANAGER_H

#include "core/utils/handles.h"
#include "expression_api/environment.h"
#include "expression_api/options.h"

namespace brannoc {

// Starts the model-checking library for the checker and owns the run's API environment.
class Manager {
public:
    Manager() = default;

    static void initialize();
    static void quit();
    static void reset();
    // Null before initialize.
    static EnvironmentImpl* environment() { return environment_; }
    static Options& options() { return Options::get_instance(); }

private:
    static EnvironmentImpl* environment_;
    static BrannocEnv_ptr brannoc_environment;
};

} // namespace brannoc

#endif
