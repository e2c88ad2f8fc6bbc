#ifndef TARNWICK_TARNWICK2_PROGRAM_H
#define TARNWICK_TARNWICK2_PROGRAM_H

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "src/driver/driver.h"

namespace brannoc {
class Environment;
} // namespace brannoc

namespace tarnwick {
class CExBuilder;
class ConcCEGARResult;
class ConcLazyAbs;
class ConcPredAbsAnalysis;
class ConcPredAbsState;
class PredAbsRefiner;
class TransitionBuilder;
} // namespace tarnwick

namespace vostrel {
class Options;
} // namespace vostrel

// Everything one run builds; quit_gracefully frees it in its fixed order.
struct MainComponents {
    MainComponents();
    ~MainComponents();

    // The syntax tree, scope, automata, interactions and interference relation.
    FrontEnd front_end;
    std::unique_ptr<tarnwick::TransitionBuilder> transition_builder;
    std::unique_ptr<tarnwick::ConcPredAbsAnalysis> analysis;
    std::unique_ptr<tarnwick::ConcLazyAbs> engine;
    std::unique_ptr<tarnwick::PredAbsRefiner> refiner;
    std::unique_ptr<tarnwick::CExBuilder> cex_builder;
    // Owns neither its tree nor its counterexample: quit_gracefully deletes them first.
    std::unique_ptr<tarnwick::ConcCEGARResult> result;
    bool library_started = false;
    // The library's expression environment; the library owns it.
    brannoc::Environment* environment = nullptr;
    std::string stem;
};

void init_options(vostrel::Options& options);

// The state before the initial transitions: every component at its entry location with the
// region true, the global region true.
tarnwick::ConcPredAbsState* create_init_state(std::vector<const tarnwick::CFA*> cfas,
                                              brannoc::Environment& environment);

// One empty precision per component of the state, with the predicate use of the option
// "component_precision_updating".
void init_precision(tarnwick::ConcPredAbsAnalysis& analysis,
                    const tarnwick::ConcPredAbsState& initial_state);

void dump_precision(const std::string& file, const tarnwick::ConcPredAbsAnalysis& analysis);

void print_stat(std::ostream& out, const tarnwick::ConcCEGARResult* result,
                const tarnwick::ConcLazyAbs* engine, const tarnwick::ConcPredAbsAnalysis* analysis);

void quit_gracefully(MainComponents& components);

#endif
