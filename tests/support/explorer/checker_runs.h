// Runs of the two verifier programs in child processes, several at once, and the reading of
// their verdicts and counterexamples as explorer steps, for the tests and the test tools.
#ifndef TARNWICK_TESTS_SUPPORT_EXPLORER_CHECKER_RUNS_H
#define TARNWICK_TESTS_SUPPORT_EXPLORER_CHECKER_RUNS_H

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/explorer/bip_explorer.h"

namespace checker_runs {

struct Run {
    std::string program; // path of the executable
    std::string name;    // its argv[0]
    std::vector<std::string> arguments;
    std::string directory; // working directory; empty: the caller's own
    unsigned stack_kilobytes = 0; // the stack limit of the run; 0: the caller's own
};

struct Outcome {
    std::string out;
    std::string err;
    // The exit status, or 1000 plus the signal that ended the program.
    int status = -1;
    double cpu_seconds = 0;    // user and system time of the run
    double system_seconds = 0; // the system time alone
};

// "name arg1 arg2 ..." for messages.
std::string command_line(const Run& run);

// Runs the programs that `next` gives, numbered from 0 in that order, until it gives none, at
// most `jobs` at a time, each with a CPU-time limit so that a run that does not end is killed
// instead of hanging the caller, and, when `memory_megabytes` is not 0, a limit on its address
// space (not for sanitizer builds, which reserve far more than they use). `next` is asked again
// whenever a slot is free, so it may prepare runs lazily; `done(i, outcome)` is called as each
// run ends, in the order they end.
void run_each(const std::function<std::optional<Run>()>& next, unsigned jobs, unsigned cpu_seconds,
              const std::function<void(std::size_t, Outcome)>& done, unsigned memory_megabytes = 0);

// Every run, with the outcomes in the order of `runs`.
std::vector<Outcome> run_all(const std::vector<Run>& runs, unsigned jobs, unsigned cpu_seconds);

// The value printed after "label : " (or "label: ") on its own line, or empty.
std::string figure(const std::string& out, const std::string& label);

// "Safe.", "Not safe.", "Unknown." (from "Status : "), or empty when no verdict was printed.
std::string verdict(const std::string& out);

// One step of a printed counterexample: the label text and the locations after it.
struct PrintedStep {
    std::string label;
    std::map<std::string, std::string> locations; // component -> location
};

struct PrintedPath {
    std::map<std::string, std::string> start;
    std::vector<PrintedStep> steps;
};

// Reads the "Counter-example path: " section; `label_word` is "Interaction" or "Transition".
PrintedPath read_counterexample(const std::string& out, const std::string& label_word);

// The place a printed location stands for: a wait location "I_l" waits at l.
std::string place_of(const std::string& location);

// The port names that, written one after the other, make the text (the label of component
// edges executed together); empty when there are none.
std::vector<std::string> port_sequence(const std::string& text, const std::set<std::string>& ports);

// The ports of each connector's participants, in argument order.
using ConnectorPorts = std::map<std::string, std::vector<std::string>>;
ConnectorPorts connector_ports(const tarnwick::explorer::Model& model);

// The explorer steps of a counterexample printed by either program (`kernel`: the first
// program's paths of threads and interactions). Throws ExplorerError for a path that no model
// step can stand for (an internal step that moves several components).
std::vector<tarnwick::explorer::Step> explorer_steps(const PrintedPath& path,
                                                     const ConnectorPorts& connectors, bool kernel);

// Whether the run was stopped for its CPU time or memory (killed at the limit, or out of memory)
// rather than ending by itself.
bool exhausted(const Outcome& outcome);

// What is wrong with a run's outcome, given the explorer's verdict on the model; empty when
// nothing is. A run must end with status 0 and a verdict; "Safe." is wrong for a reachable
// target and "Not safe." for an unreachable one, and its path must replay to a target;
// "Unknown." is never wrong (`unknown_is_wrong` makes it so).
std::string defect(const Outcome& outcome, tarnwick::explorer::Verdict expected,
                   const tarnwick::explorer::Model& model, const ConnectorPorts& connectors,
                   bool kernel, bool unknown_is_wrong = false);

} // namespace checker_runs

#endif
