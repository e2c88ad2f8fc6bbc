// Random BIP models for differential checks against the explorer.
//
// A model has one to `max_components` components, each with one to `max_variables` int (and, on
// request, float) variables, a chain of places with self-loops and other transitions between them,
// guards over the data and actions with arithmetic updates and if statements, some transitions
// internal and the others on ports that one-port and multi-port connectors (with guards and data
// transfer) synchronise, and a target on one or two components. Whether the target is reachable is
// not decided here: `explore` tells. Updates that could grow a value without end are guarded, so
// most models have a few thousand states at most; the rest exceed the explorer's state limit.
//
// The text depends on the seed and the parameters only (the generator draws its own numbers),
// so a seed names a model for good.
#ifndef TARNWICK_TESTS_SUPPORT_EXPLORER_RANDOM_MODEL_H
#define TARNWICK_TESTS_SUPPORT_EXPLORER_RANDOM_MODEL_H

#include <cstdint>
#include <string>

namespace tarnwick::explorer {

struct RandomModelParameters {
    unsigned max_components = 4; // at least 1
    unsigned max_variables = 3;  // per component, at least 1
    unsigned max_places = 4;     // per component, at least 2
    // Transitions per component besides the chain through its places.
    unsigned max_extra_transitions = 4;
    // Literals lie in [-max_constant, max_constant]; a guarded update keeps its result in
    // [-value_bound, value_bound].
    unsigned max_constant = 7;
    unsigned value_bound = 12;
    unsigned max_connector_ports = 3;       // ports of a multi-port connector, at least 2
    unsigned max_multi_port_connectors = 3; // of each port type (with data, without)
    // Chances in percent.
    unsigned internal_percent = 25;    // a transition is internal
    unsigned guard_percent = 60;       // a transition has a data guard
    unsigned if_percent = 20;          // an action holds an if statement
    unsigned two_targets_percent = 30; // the target names two components
    unsigned shared_type_percent = 25; // a component reuses an earlier component's type
    // A variable is a float (its literals have many digits and exponents, its values lie on a
    // grid of quarters); a literal is a literal-only expression that folds to its value through
    // products beyond 32 bits and quotients of negative numbers. At 0 (the defaults) the models
    // are those of the generator without them.
    unsigned float_percent = 0;
    unsigned folding_percent = 0;
};

// The text of the model for the seed.
std::string random_model(std::uint64_t seed, const RandomModelParameters& parameters = {});

} // namespace tarnwick::explorer

#endif
