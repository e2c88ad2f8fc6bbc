/*
 * Searches a model's states breadth first for its target, replays a given sequence of steps
 * against the model, and reads the expected verdicts and model paths that tests use. Semantics
 * supplies the initial state, the successors and the target test; StateSet numbers the states as
 * they are stored. The search keeps one parent number per state, and path_to turns these into the
 * steps of a path once the search has ended. Replay treats its steps as patterns in which an empty
 * field matches anything, and the printed form shows such a field as "*".
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

#include "tests/support/explorer/bip_explorer.h"
#include "tests/support/explorer/semantics.h"

namespace tarnwick::explorer {

namespace {

const std::string& or_any(const std::string& field) {
    static const std::string any = "*";
    return field.empty() ? any : field;
}

// Only the wanted side can be a wildcard: an empty actual name fits an empty wanted name and no
// other.
bool fits(const std::string& wanted, const std::string& actual) {
    return wanted.empty() || wanted == actual;
}

bool fits(const Move& wanted, const Move& actual) {
    return fits(wanted.component, actual.component) && fits(wanted.port, actual.port) &&
           fits(wanted.from, actual.from) && fits(wanted.to, actual.to);
}

// The kind must be equal, as it has no wildcard. Each wanted move needs some fitting move among
// the taken ones, in whatever order. The taken step may have more moves than the pattern names, so
// a pattern without moves fits on kind and connector alone.
bool fits(const Step& wanted, const Step& actual) {
    if (wanted.kind != actual.kind || !fits(wanted.connector, actual.connector)) {
        return false;
    }
    return std::all_of(wanted.moves.begin(), wanted.moves.end(), [&](const Move& move) {
        return std::any_of(actual.moves.begin(), actual.moves.end(),
                           [&](const Move& taken) { return fits(move, taken); });
    });
}

// The steps from the initial state (number 0) to state `last`, following the parents.
std::vector<Step> path_to(const Semantics& semantics, const StateSet& states,
                          const std::vector<std::uint32_t>& parents, std::uint32_t last) {
    // State 0 is its own parent and ends the walk. With parents {0, 0, 0, 1} and last = 3 the
    // chain is 3, 1, 0, reversed to 0, 1, 3, which gives two steps; last = 0 gives an empty path.
    std::vector<std::uint32_t> chain{last};
    while (chain.back() != 0) {
        chain.push_back(parents[chain.back()]);
    }
    std::reverse(chain.begin(), chain.end());
    std::vector<Step> path;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const State from = states.at(chain[i - 1]);
        const State to = states.at(chain[i]);
        // The search stores no steps, so the step is found again by enumerating the parent's
        // successors. If several choices lead to the same state, the first one is taken. The
        // dereference below relies on each parent entry recording a real transition.
        std::optional<Step> found;
        semantics.successors(from, [&](const StepChoice& choice, const State& successor) {
            if (!found && successor == to) {
                found = semantics.step(choice, from);
            }
        });
        path.push_back(std::move(*found));
    }
    return path;
}

} // namespace

Step Step::interaction(std::string connector, std::vector<Move> moves) {
    Step step;
    step.kind = Kind::Interaction;
    step.connector = std::move(connector);
    step.moves = std::move(moves);
    return step;
}

Step Step::internal(std::string component, std::string from, std::string to) {
    Step step;
    step.kind = Kind::Internal;
    step.moves.push_back(Move{std::move(component), "", std::move(from), std::move(to)});
    return step;
}

// An interaction reads like "c (a.p: x -> y, b.q: * -> z)"; without moves only the connector is
// printed, with no parentheses.
std::string to_string(const Step& step) {
    const auto place_change = [](const Move& move) {
        return or_any(move.from) + " -> " + or_any(move.to);
    };
    if (step.kind == Step::Kind::Internal) {
        // An internal step without moves prints as if all its fields were empty.
        const Move any;
        const Move& move = step.moves.empty() ? any : step.moves.front();
        return "internal " + or_any(move.component) + ": " + place_change(move);
    }
    std::string text = or_any(step.connector);
    for (std::size_t i = 0; i < step.moves.size(); ++i) {
        const Move& move = step.moves[i];
        text += (i == 0 ? " (" : ", ") + or_any(move.component) + "." + or_any(move.port) + ": " +
                place_change(move);
    }
    return step.moves.empty() ? text : text + ")";
}

std::ostream& operator<<(std::ostream& out, const Step& step) {
    return out << to_string(step);
}

std::string to_string(Verdict verdict) {
    switch (verdict) {
    case Verdict::Reachable:
        return "reachable";
    case Verdict::Unreachable:
        return "unreachable";
    default:
        return "state limit exceeded";
    }
}

std::ostream& operator<<(std::ostream& out, Verdict verdict) {
    return out << to_string(verdict);
}

Result explore(const Model& model, const Options& options) {
    const Semantics semantics(model.definition());
    StateSet states(semantics.width());
    std::vector<std::uint32_t> parents;
    std::optional<std::uint32_t> target;
    // With a limit of 0 not even the initial state is stored, and the result is StateLimitExceeded
    // with 0 states.
    bool exceeded = options.state_limit == 0;

    const State initial = semantics.initial();
    if (!exceeded) {
        states.insert(initial);
        // Parents are indexed by state number, so every successful insert must be paired with one
        // push.
        parents.push_back(0);
        if (semantics.is_target(initial)) {
            target = 0;
        }
    }
    // Breadth first: states are numbered in the order they are found, so the first target
    // found is one of the nearest.
    for (std::uint32_t current = 0; current < states.size() && !exceeded; ++current) {
        semantics.successors(states.at(current), [&](const StepChoice&, const State& successor) {
            // Returning here does not end the enumeration, so the successors still to come are
            // dropped one by one.
            if (exceeded) {
                return;
            }
            const auto [index, inserted] = states.insert(successor);
            if (!inserted) {
                return;
            }
            parents.push_back(current);
            // The first target is kept but the search goes on, so that the state count and
            // completeness cover the whole reachable space.
            if (!target && semantics.is_target(successor)) {
                target = index;
            }
            // Checked after the insert: with a limit of 3 the fourth state is still stored and
            // tested as a target, then the search stops with 4 states counted.
            exceeded = states.size() > options.state_limit;
        });
    }

    Result result;
    result.states = states.size();
    result.complete = !exceeded;
    // A target found before the limit stopped the search still counts as reachable, although the
    // result is then marked incomplete.
    if (target) {
        result.verdict = Verdict::Reachable;
        result.path = path_to(semantics, states, parents, *target);
    } else {
        result.verdict = exceeded ? Verdict::StateLimitExceeded : Verdict::Unreachable;
    }
    return result;
}

// A pattern may fit several steps, so all states reachable by the prefix so far are followed
// together. An empty path is executable and tests the initial state.
ReplayResult replay(const Model& model, const std::vector<Step>& path) {
    const Semantics semantics(model.definition());
    ReplayResult result;
    std::vector<State> runs{semantics.initial()};
    for (std::size_t i = 0; i < path.size(); ++i) {
        StateSet reached(semantics.width());
        std::vector<State> next;
        for (const State& from : runs) {
            semantics.successors(from, [&](const StepChoice& choice, const State& successor) {
                // The pattern is tested before the insert; otherwise a step that does not fit
                // would mark its successor as reached and hide a fitting step to the same state.
                if (fits(path[i], semantics.step(choice, from)) &&
                    reached.insert(successor).second) {
                    next.push_back(successor);
                }
            });
        }
        if (next.empty()) {
            // The index counts from 0 and names the first step that no followed state can take.
            result.failed_step = i;
            return result;
        }
        runs = std::move(next);
    }
    result.executable = true;
    result.reaches_target = std::any_of(
        runs.begin(), runs.end(), [&](const State& state) { return semantics.is_target(state); });
    return result;
}

// The first line containing the marker decides, and the marker may follow other text. No marker
// gives nullopt, while an unknown or blank word throws.
std::optional<Verdict> stated_verdict(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw ExplorerError(path + ": cannot be read");
    }
    const std::string marker = "// verdict:";
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find(marker);
        if (at == std::string::npos) {
            continue;
        }
        std::string word = line.substr(at + marker.size());
        word.erase(0, word.find_first_not_of(" \t"));
        // The carriage return is trimmed too, for files with Windows line endings. For a blank
        // word both searches return npos, and npos + 1 wraps to 0, so the word stays empty.
        word.erase(word.find_last_not_of(" \t\r") + 1);
        if (word == "reachable") {
            return Verdict::Reachable;
        }
        if (word == "unreachable") {
            return Verdict::Unreachable;
        }
        throw ExplorerError(path + ": unknown verdict \"" + word + "\"");
    }
    return std::nullopt;
}

std::vector<std::string> model_files(const std::string& directory) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.is_regular_file() && entry.path().extension() == ".bip") {
            files.push_back(entry.path().string());
        }
    }
    // The directory iterator promises no order, so sorting keeps the list the same from run to
    // run. Subdirectories are not entered.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace tarnwick::explorer
