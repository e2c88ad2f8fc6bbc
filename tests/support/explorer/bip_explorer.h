// Explicit-state explorer of BIP models: a verdict oracle for the verifiers' tests.
//
// It interprets the type-checked syntax tree directly and enumerates every reachable state of
// a model with bounded data. A state is each component's place and the values of its variables,
// starting after the initial transitions (parameters bound to the instance's literal arguments,
// then the initial actions). A step is either an interaction or one internal transition:
// - an interaction is a connector instance whose defined ports each sit at a place with a
//   transition on that port; one such transition is chosen per component; the connector guard
//   and the chosen guards all hold in the state; the effect is the down action, then the chosen
//   actions in argument order, then the moves to the target places;
// - an internal transition of one component fires alone when its guard holds.
// Integers are 64-bit; overflow, division by zero, reading a variable that was never assigned
// and floating-point data are explorer errors, never a verdict. A target state has every
// component named in BIPTARGET at one of the places named for it.
#ifndef TARNWICK_TESTS_SUPPORT_EXPLORER_BIP_EXPLORER_H
#define TARNWICK_TESTS_SUPPORT_EXPLORER_BIP_EXPLORER_H

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnwick::explorer {

// A model the explorer cannot load or interpret, or a run that leaves the bounded integers.
class ExplorerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Definition;

// A parsed, type-checked model with its names resolved for interpretation.
class Model {
public:
    // Both throw ExplorerError with the parse or type errors.
    static Model from_file(const std::string& path);
    static Model from_text(const std::string& text, const std::string& name = "model.bip");

    Model(Model&&) noexcept;
    Model& operator=(Model&&) noexcept;
    ~Model();

    const Definition& definition() const { return *definition_; }

private:
    explicit Model(std::unique_ptr<Definition> definition);

    std::unique_ptr<Definition> definition_;
};

// One component's part of a step. Empty fields of a step given to `replay` match anything.
struct Move {
    std::string component;
    std::string port; // empty for an internal transition
    std::string from;
    std::string to;
};

struct Step {
    enum class Kind { Interaction, Internal };

    Kind kind = Kind::Interaction;
    // The connector instance of an interaction; empty for an internal transition.
    std::string connector;
    // An interaction: one move per synchronised component, in argument order (empty: any
    // choice). An internal transition: exactly one move, without port.
    std::vector<Move> moves;

    static Step interaction(std::string connector, std::vector<Move> moves = {});
    static Step internal(std::string component, std::string from = "", std::string to = "");
};

// "k (c1.p: l0 -> l1, c2.q: m0 -> m0)" or "internal c1: l1 -> l0"; "*" for an empty field.
std::string to_string(const Step& step);
std::ostream& operator<<(std::ostream& out, const Step& step);

enum class Verdict { Reachable, Unreachable, StateLimitExceeded };

// "reachable", "unreachable", "state limit exceeded".
std::string to_string(Verdict verdict);
std::ostream& operator<<(std::ostream& out, Verdict verdict);

struct Options {
    // At most this many distinct states are stored; one more ends the search incomplete.
    std::size_t state_limit = 1000000;
};

struct Result {
    // Reachable as soon as a target state is found, even when the limit then cuts the
    // enumeration short; Unreachable only after every reachable state was enumerated.
    Verdict verdict = Verdict::Unreachable;
    // Distinct states found, the initial one included; every reachable state when `complete`.
    std::size_t states = 0;
    bool complete = false;
    // For a reachable target: a shortest sequence of steps from the initial state to it.
    std::vector<Step> path;
};

Result explore(const Model& model, const Options& options = {});

struct ReplayResult {
    // Every step could be taken, in some resolution of the fields left empty.
    bool executable = false;
    // Some run of the executable steps ends in a target state.
    bool reaches_target = false;
    // The index of the first step that no run could take (when not executable).
    std::size_t failed_step = 0;

    bool ok() const { return executable && reaches_target; }
};

// Replays steps as a counterexample names them, from the initial state. Fields left empty
// match every choice, and all runs that fit are followed at once.
ReplayResult replay(const Model& model, const std::vector<Step>& path);

// The verdict a fixture states in a comment line "// verdict: reachable" (or "unreachable");
// nothing when the file states none.
std::optional<Verdict> stated_verdict(const std::string& path);

// The .bip files of a directory, sorted by name.
std::vector<std::string> model_files(const std::string& directory);

} // namespace tarnwick::explorer

#endif
