// The parts of a run that both verifier programs share: the front end (parsing, type checking,
// program model), the CFA drawing, the version banner, the statistics blocks, the dump files and
// the error guard around the analysis.
#ifndef TARNWICK_DRIVER_DRIVER_H
#define TARNWICK_DRIVER_DRIVER_H

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "src/cfa/program_model.h"

namespace brannoc {
class Environment;
} // namespace brannoc

namespace tarnwick {
class ASTTranslationUnit;
class Scope;
class TransitionBuilder;
} // namespace tarnwick

namespace vostrel {
class Options;
class Stat;
} // namespace vostrel

// The global scope of a well-typed model; null after the type errors have
// been reported on standard error.
std::unique_ptr<tarnwick::Scope> type_check(const tarnwick::ASTTranslationUnit& unit);

// One automaton per atomic component instance; empty when the build failed.
using tarnwick::build_cfa;

// Writes every automaton of the list as one DOT digraph into the file. A file that cannot be
// opened gets a warning on standard error; false then.
bool dump_cfa_dot(const std::string& file, const std::vector<const tarnwick::CFA*>& automata);

void print_version(std::ostream& out);

// The two usage lines, on the given stream.
void print_usage(std::ostream& out, const std::string& program);

// The answer to --help: "Usage: PROGRAM [options] MODEL.bip", then the option list.
void print_help(std::ostream& out, const std::string& program, const vostrel::Options& options);

// The part of a model path after its last "/" or "\": the stem of every output file.
std::string file_stem_of(const std::string& path);

// What the front end builds from one model file; freed in reverse order of building.
struct FrontEnd {
    std::unique_ptr<tarnwick::ASTTranslationUnit> translation_unit;
    std::unique_ptr<tarnwick::Scope> scope;
    // The component automata in building order.
    std::vector<std::unique_ptr<tarnwick::CFA>> cfas;
    std::unique_ptr<tarnwick::InteractionModel> interaction_model;
    std::unique_ptr<tarnwick::BIPInterferenceRelation> interference_relation;

    FrontEnd();
    ~FrontEnd();

    // The automata, the interference relation, the interaction model, the scope and the syntax
    // tree, in this order.
    void clear();
};

// Opens, parses and type-checks the model, builds its automata, interactions and interference
// relation and, when `dump_cfa` is set, draws the automata into `<stem>.dot`, logging each step
// as a "Main: " line. False after the failing step's line; what was built stays in `front_end`.
// Between the steps and in the long ones the checker's deadline is polled
// (vostrel::TimeLimitReached).
bool build_front_end(const std::string& path, const std::string& stem, bool dump_cfa,
                     FrontEnd& front_end);

// Refuses a model with float data or a float literal where the chosen engine holds no float
// value: the structural engines (SimpleStructural, LowLevelStructural) with inlining fold with
// the library's integer constant operators. A ModelError at the first float of the model.
void refuse_floats_where_unheld(const FrontEnd& front_end, const vostrel::Options& options);

// Builds the transition of every edge of the components' and the connectors' automata once, so
// that an edge without a translation ends the run before the search, whichever edges the search
// would take; the builder keeps them in its cache.
void build_every_transition(tarnwick::TransitionBuilder& builder, const FrontEnd& front_end);

// Writes the text into the dump file, truncating it; the file is opened as the library opens
// every file it writes (never through a symbolic link, owner-only when new). A file that cannot
// be opened is left out, and one that cannot be written completely is left incomplete, each
// with a warning on standard error; false then, and the run goes on.
bool write_dump_file(const std::string& file, const std::function<void(std::ostream&)>& write);

// One statistics block: title, rule, the records, then two line breaks.
void print_stat_block(std::ostream& out, const std::string& title, const std::string& rule,
                      const std::vector<const vostrel::Stat*>& records);

// Runs the analysis part of a run on the model file `model`. A model error raised while building
// a transition (named "model:line: cannot translate ..."), a library error (with a handler opened
// on the environment's error manager when one is given), a solver error and memory exhaustion end
// the work with their message on standard error; false then. The time limit
// (vostrel::TimeLimitReached, or the library's interruption turned into it) passes on.
bool run_reporting_errors(brannoc::Environment* environment, const std::string& model,
                          const std::function<void()>& work);

// An allocation of the libraries that failed, thrown by the checker's out-of-memory hook so that
// the run ends through the programs' error path (status 255) and not by an exit deep inside the
// library.
class OutOfMemory : public std::bad_alloc {
public:
    explicit OutOfMemory(std::size_t bytes) : bytes_(bytes) {}
    const char* what() const noexcept override { return "out of memory"; }
    std::size_t bytes() const { return bytes_; }

private:
    std::size_t bytes_;
};

// Makes a failing allocation of the libraries throw OutOfMemory, from the library's start on (the
// start keeps a hook installed before it). GMP, which no exception may leave, reports the failure
// the same way and ends the process with status 255.
void install_out_of_memory_hook();

// The library's report of memory exhaustion on standard error, "### Out of memory allocating N
// bytes" between two rules; without "allocating N bytes" for a failure of unknown size.
void report_out_of_memory(const std::bad_alloc& failure);

// Keeps the object, unfreed, until the process ends. What a search built (its tree, its caches
// by location) can take longer to free, at millions of nodes, than the run's time limit leaves;
// the system takes it back at once. It stays reachable, which leak checkers accept.
void keep_until_exit(const void* object);
template <class T> void keep_until_exit(std::unique_ptr<T> object) {
    keep_until_exit(static_cast<const void*>(object.release()));
}

#endif
