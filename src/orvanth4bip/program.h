#ifndef TARNWICK_ORVANTH4BIP_PROGRAM_H
#define TARNWICK_ORVANTH4BIP_PROGRAM_H

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "src/driver/driver.h"

namespace brannoc {
class Environment;
} // namespace brannoc

namespace tarnwick {
class BIPKernelNew;
class CExWithKernelBuilder;
class ConcCEGARWithKernelResult;
class ConcLazyCEGARWithKernel;
class ConcPredAbsStateWithKernel;
class ConcPredAbsWithKernelAnalysis;
class ConcProgramAnalysis;
class PredAbsRefinerWithKernel;
class TransitionBuilder;
} // namespace tarnwick

namespace vostrel {
class Options;
} // namespace vostrel

// Everything one run builds; quit_gracefully frees it in its fixed order.
struct MainComponents {
    MainComponents();
    ~MainComponents();

    // The syntax tree, scope, automata (after the wait transformation), interactions and
    // interference relation.
    FrontEnd front_end;
    std::unique_ptr<tarnwick::TransitionBuilder> transition_builder;
    std::unique_ptr<tarnwick::ConcPredAbsWithKernelAnalysis> analysis;
    std::unique_ptr<tarnwick::ConcLazyCEGARWithKernel> lazy_abstraction;
    std::unique_ptr<tarnwick::PredAbsRefinerWithKernel> refiner;
    std::unique_ptr<tarnwick::CExWithKernelBuilder> cex_builder;
    // Owns neither its tree nor its counterexample: quit_gracefully deletes them first.
    std::unique_ptr<tarnwick::ConcCEGARWithKernelResult> result;
    std::unique_ptr<tarnwick::BIPKernelNew> kernel;
    bool manager_initialized = false;
    // The library's expression environment; the library owns it.
    brannoc::Environment* environment = nullptr;
    std::string file_stem;
};

void init_options(vostrel::Options& options);

// The state before the initial transitions: every component at its entry location with the
// region true and runnable, the global region true.
tarnwick::ConcPredAbsStateWithKernel* create_init_state(std::vector<const tarnwick::CFA*> cfas,
                                                        brannoc::Environment& environment);

void init_precision(tarnwick::ConcPredAbsWithKernelAnalysis& analysis,
                    const tarnwick::ConcPredAbsStateWithKernel& state);

void dump_precision(const std::string& file,
                    const tarnwick::ConcPredAbsWithKernelAnalysis& analysis);

// The statistics blocks; the transition builder is the one the engine's counterexample builder
// works with.
void print_stat(std::ostream& out, const tarnwick::ConcCEGARWithKernelResult* result,
                const tarnwick::ConcLazyCEGARWithKernel* engine,
                const tarnwick::ConcProgramAnalysis* analysis,
                const tarnwick::TransitionBuilder* transition_builder);

// One abstract state's regions, for diagnosis.
void print_state(const tarnwick::ConcPredAbsStateWithKernel* state, std::ostream& out);

void quit_gracefully(MainComponents& components);

#endif
