/*
 * Starts programs as child processes under resource limits and judges what they print against the
 * explorer's verdict on the same model. run_each forks and reaps the children and hands over an
 * Outcome, and run_all puts the outcomes back in input order. From an Outcome, defect takes the
 * printed verdict and, for "Not safe.", passes the counterexample through read_counterexample and
 * explorer_steps to replay. Reading is lenient: text that is not found gives an empty result, and
 * defect turns that into a message.
 */
#include "tests/support/explorer/checker_runs.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "tests/support/explorer/definition.h"
#include "tests/support/read_descriptor.h"

namespace checker_runs {

namespace {

using tarnwick::explorer::Move;
using tarnwick::explorer::Step;
using test_support::read_descriptor;

// The entries "[atom: c; loc: l]" of a printed concurrent location.
std::map<std::string, std::string> printed_locations(const std::string& line) {
    std::map<std::string, std::string> locations;
    const std::string atom = "[atom: ";
    const std::string loc = "; loc: ";
    // In "[atom: c; loc: l]" the name starts at 7, "; loc: " at 8 and the bracket is at 16, so the
    // location is the 16 - 8 - 7 = 1 character from 15. The next search resumes at that bracket.
    for (std::size_t at = line.find(atom); at != std::string::npos; at = line.find(atom, at)) {
        const std::size_t name = at + atom.size();
        const std::size_t middle = line.find(loc, name);
        const std::size_t end = middle == std::string::npos ? middle : line.find(']', middle);
        // Without the semicolon test, an entry that has no location would be paired with the
        // location of a later entry. Entries read before the malformed one are kept.
        if (end == std::string::npos || line.find(';', name) < middle) {
            break;
        }
        locations[line.substr(name, middle - name)] =
            line.substr(middle + loc.size(), end - middle - loc.size());
        at = end;
    }
    return locations;
}

// The internal transition a label "c.internal(a -> b)" of the kernel starts: component c from
// place a to place b.
std::optional<Move> started_internal(const std::string& label) {
    const std::string marker = ".internal(";
    const std::string arrow = " -> ";
    const std::size_t dot = label.find(marker);
    const std::size_t middle = label.find(arrow);
    // The test for a missing marker comes first, so back() is not reached for an empty label. An
    // arrow that precedes the marker belongs to something else and is refused.
    if (dot == std::string::npos || middle == std::string::npos || middle < dot ||
        label.back() != ')') {
        return std::nullopt;
    }
    const std::size_t from = dot + marker.size();
    const std::size_t to = middle + arrow.size();
    // For "c.internal(a -> b)", dot is 1, from is 11, middle is 12 and to is 16. The last part is
    // 18 - 1 - 16 = 1 character long, which leaves out the closing parenthesis.
    return Move{label.substr(0, dot), "", label.substr(from, middle - from),
                label.substr(to, label.size() - 1 - to)};
}

// An empty map counts as initialised, because no entry is at "Init".
bool initialised(const std::map<std::string, std::string>& locations) {
    return std::none_of(locations.begin(), locations.end(),
                        [](const auto& entry) { return entry.second == "Init"; });
}

} // namespace

// Arguments are joined without quoting, so one that contains a space looks like two.
std::string command_line(const Run& run) {
    std::string text = run.name;
    for (const std::string& argument : run.arguments) {
        text += " " + argument;
    }
    return text;
}

// One loop fills the free slots and then blocks until a child ends, so both callbacks run on the
// caller's thread. The wait takes any child of the process, so the caller must not have other
// children whose status it still needs.
void run_each(const std::function<std::optional<Run>()>& next, unsigned jobs, unsigned cpu_seconds,
              const std::function<void(std::size_t, Outcome)>& done, unsigned memory_megabytes) {
    // What the parent needs once a pid is reported as ended: the number of the run and the
    // descriptors of its two output files.
    struct Child {
        std::size_t index;
        int out_fd;
        int err_fd;
    };
    std::map<pid_t, Child> running;
    std::size_t started = 0;
    bool more = true;
    // Either the child is entered in `running`, or `done` is called at once with status -1, so a
    // run that cannot be started still gets its outcome.
    const auto start = [&](std::size_t index, const Run& run) {
        // Unnamed files: each is unlinked at once and read back through its descriptor.
        char out_name[] = "/tmp/tarnwick_run_out_XXXXXX";
        char err_name[] = "/tmp/tarnwick_run_err_XXXXXX";
        // Files rather than pipes: the output is read after the child has ended, and a child with
        // much output would block on a full pipe that nobody empties.
        const int out_fd = mkstemp(out_name);
        const int err_fd = mkstemp(err_name);
        if (out_fd < 0 || err_fd < 0) {
            done(index, Outcome{"", "cannot create the output files", -1});
            return;
        }
        unlink(out_name);
        unlink(err_name);
        // argv points into these strings, so `words` must stay unchanged until execv. The first
        // word is the run's name, which may differ from the path that is executed.
        std::vector<std::string> words = run.arguments;
        words.insert(words.begin(), run.name);
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            // Soft and hard limit are equal, and limits survive execv. Depending on the system,
            // the end comes as SIGXCPU or SIGKILL, and exhausted accepts both.
            const rlimit limit{cpu_seconds, cpu_seconds};
            setrlimit(RLIMIT_CPU, &limit);
            if (memory_megabytes != 0) {
                // The cast comes before the shift: in 32 bits, 4096 megabytes shifted by 20 would
                // become 0.
                const rlim_t bytes = static_cast<rlim_t>(memory_megabytes) << 20;
                const rlimit memory{bytes, bytes};
                setrlimit(RLIMIT_AS, &memory);
            }
            if (run.stack_kilobytes != 0) {
                const rlim_t bytes = static_cast<rlim_t>(run.stack_kilobytes) << 10;
                const rlimit stack{bytes, bytes};
                setrlimit(RLIMIT_STACK, &stack);
            }
            // The directory changes before execv, so a relative program path is looked up from the
            // run's directory.
            if (!run.directory.empty() && chdir(run.directory.c_str()) != 0) {
                // _exit skips the exit handlers and the stdio buffers copied from the parent,
                // whose pending output would otherwise be written twice. The parent sees 126 for a
                // failed setup and 127 for a failed execv as ordinary exit statuses.
                _exit(126);
            }
            if (dup2(out_fd, STDOUT_FILENO) < 0 || dup2(err_fd, STDERR_FILENO) < 0) {
                _exit(126);
            }
            // execv returns only when it fails.
            execv(run.program.c_str(), argv.data());
            _exit(127);
        }
        if (child < 0) {
            close(out_fd);
            close(err_fd);
            done(index, Outcome{"", "cannot start the program", -1});
            return;
        }
        running[child] = Child{index, out_fd, err_fd};
    };
    while (more || !running.empty()) {
        // A `jobs` of 0 counts as 1, since otherwise nothing would start and the outer loop would
        // spin. A failed start takes no slot, so the next run is asked for immediately.
        while (more && running.size() < std::max(jobs, 1u)) {
            const std::optional<Run> run = next();
            more = run.has_value();
            if (more) {
                start(started++, *run);
            }
        }
        // The inner loop leaves nothing running only after `next` has given none, so this ends the
        // outer loop instead of waiting for a child that does not exist.
        if (running.empty()) {
            continue;
        }
        int status = 0;
        rusage usage{};
        const pid_t ended = wait4(-1, &status, 0, &usage);
        const auto found = running.find(ended);
        // Also covers a wait that failed, for instance one interrupted by a signal: -1 is no key
        // of the map, and the loop waits again.
        if (found == running.end()) {
            continue;
        }
        const Child child = found->second;
        running.erase(found);
        Outcome outcome;
        outcome.out = read_descriptor(child.out_fd);
        outcome.err = read_descriptor(child.err_fd);
        // Exit statuses end at 255, so the two ranges cannot meet: exit(3) gives 3, and a kill by
        // signal 9 gives 1009.
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        const auto seconds = [](const timeval& time) {
            return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
        };
        // The usage comes from wait4 and so belongs to this child, not to all children together. A
        // time of 1 s and 500000 us becomes 1.5.
        outcome.system_seconds = seconds(usage.ru_stime);
        outcome.cpu_seconds = seconds(usage.ru_utime) + outcome.system_seconds;
        done(child.index, std::move(outcome));
    }
}

std::vector<Outcome> run_all(const std::vector<Run>& runs, unsigned jobs, unsigned cpu_seconds) {
    // Sized in advance, because outcomes arrive in the order the runs end and are stored by run
    // number. The callbacks may refer to local variables, since run_each returns after the last
    // run has been reported.
    std::vector<Outcome> outcomes(runs.size());
    std::size_t given = 0;
    run_each(
        [&runs, &given]() -> std::optional<Run> {
            if (given == runs.size()) {
                return std::nullopt;
            }
            return runs[given++];
        },
        jobs, cpu_seconds,
        [&outcomes](std::size_t i, Outcome outcome) { outcomes[i] = std::move(outcome); });
    return outcomes;
}

std::string figure(const std::string& out, const std::string& label) {
    // The whole output is searched for " : " before ": " is tried, and the first match counts
    // wherever it stands in a line.
    for (const std::string separator : {" : ", ": "}) {
        const std::string::size_type at = out.find(label + separator);
        if (at != std::string::npos) {
            const std::string::size_type from = at + label.size() + separator.size();
            // On a last line without a newline, find gives npos and substr stops at the end of the
            // text.
            return out.substr(from, out.find('\n', from) - from);
        }
    }
    return "";
}

std::string verdict(const std::string& out) {
    // The full stop stays part of the value, and defect compares with it included.
    return figure(out, "Status");
}

PrintedPath read_counterexample(const std::string& out, const std::string& label_word) {
    PrintedPath path;
    const std::string::size_type section = out.find("Counter-example path: \n");
    if (section == std::string::npos) {
        return path;
    }
    std::istringstream in(out.substr(section));
    std::string line;
    const std::string label_prefix = label_word + ": ";
    bool started = false;
    while (std::getline(in, line)) {
        // A label opens a step, a line starting with '<' gives locations, and other lines are
        // passed over.
        if (line.rfind(label_prefix, 0) == 0) {
            path.steps.push_back(PrintedStep{line.substr(label_prefix.size()), {}});
        } else if (!line.empty() && line[0] == '<') {
            const std::map<std::string, std::string> locations = printed_locations(line);
            // The first location line is the start even if a label came before it. A later one
            // belongs to the latest label and replaces what that step had.
            if (!started) {
                path.start = locations;
                started = true;
            } else if (!path.steps.empty()) {
                path.steps.back().locations = locations;
            }
        }
    }
    return path;
}

std::string place_of(const std::string& location) {
    // One prefix is removed: "I_l" gives "l", and "I_I_l" gives "I_l".
    return location.rfind("I_", 0) == 0 ? location.substr(2) : location;
}

std::vector<std::string> port_sequence(const std::string& text,
                                       const std::set<std::string>& ports) {
    // last[i]: the port that ends a decomposition of the first i characters.
    std::vector<const std::string*> last(text.size() + 1, nullptr);
    // Every split is followed, since taking the longest port first can fail: with ports a, ab and
    // bc, the text "abc" has no continuation after "ab" but splits into a and bc.
    std::vector<bool> reachable(text.size() + 1, false);
    reachable[0] = true;
    for (std::size_t from = 0; from < text.size(); ++from) {
        if (!reachable[from]) {
            continue;
        }
        for (const std::string& port : ports) {
            // The comparison must precede the lookup, as a match proves that the index lies within
            // the text. The first port to reach a position is kept.
            if (!port.empty() && text.compare(from, port.size(), port) == 0 &&
                !reachable[from + port.size()]) {
                reachable[from + port.size()] = true;
                last[from + port.size()] = &port;
            }
        }
    }
    std::vector<std::string> sequence;
    if (text.empty() || !reachable[text.size()]) {
        return sequence;
    }
    // Walks back from the end, so ports are inserted at the front. Every reachable position after
    // 0 has a port, and none is empty, so `end` reaches 0.
    for (std::size_t end = text.size(); end > 0; end -= last[end]->size()) {
        sequence.insert(sequence.begin(), *last[end]);
    }
    return sequence;
}

ConnectorPorts connector_ports(const tarnwick::explorer::Model& model) {
    ConnectorPorts ports;
    for (const tarnwick::explorer::Connector& connector : model.definition().connectors) {
        // The entry is created even for a connector without participants, so explorer_steps still
        // recognises its name.
        std::vector<std::string>& names = ports[connector.name];
        for (const tarnwick::explorer::Participant& participant : connector.participants) {
            names.push_back(participant.port);
        }
    }
    return ports;
}

// Steps before every component left its entry location are the initial transitions, which the
// explorer has done before its first state. A step of one interaction (its name is the label)
// moves the components whose place changes; the internal step ("BIP_Internal_Interaction")
// moves one component. In the kernel's paths an interaction is started by a label with its name
// and its components then move one edge each, labelled with their ports (several ports written
// together when the edges run at once), so those moves are gathered into the interaction's
// step; an internal transition is started by a label "c.internal(a -> b)", which is its step
// (a self-loop moves no place), and the edge that then moves c belongs to it; any other label
// (a wait step) moves components alone.
std::vector<Step> explorer_steps(const PrintedPath& path, const ConnectorPorts& connectors,
                                 bool kernel) {
    std::vector<Step> steps;
    std::map<std::string, std::string> previous;
    for (const auto& [component, location] : path.start) {
        previous[component] = place_of(location);
    }
    bool init_done = initialised(path.start);
    // The components whose internal transition the kernel started and that have not moved yet.
    std::set<std::string> started_internals;
    // The kernel's started interactions: their index in `steps` and the ports still to move.
    std::vector<std::pair<std::size_t, std::multiset<std::string>>> open;
    // Takes the label's ports from the latest started interactions that await them; false when
    // the label is not made of awaited ports.
    const auto take_ports = [&open, &steps](const std::string& label,
                                            const std::vector<Move>& changes) {
        // The latest interaction is asked first. One whose ports have all been taken stays in the
        // list but matches nothing.
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            std::multiset<std::string> awaited = it->second;
            const std::set<std::string> awaited_ports(awaited.begin(), awaited.end());
            const std::vector<std::string> taken = port_sequence(label, awaited_ports);
            if (taken.empty()) {
                continue;
            }
            // A self-loop changes no place, so a move with empty fields stands for it and lets
            // replay choose.
            std::vector<Move> moves = changes.empty() ? std::vector<Move>{Move{}} : changes;
            for (Move& move : moves) {
                // With several ports in one label, nothing tells which component moved on which,
                // so the port stays empty.
                if (taken.size() == 1) {
                    move.port = label;
                }
                steps[it->first].moves.push_back(move);
            }
            for (const std::string& port : taken) {
                // The split knows names, not counts, and may use a port more often than it is
                // awaited. Erasing through find removes one occurrence, where erasing by key would
                // drop the same port of another component too.
                if (awaited.count(port) != 0) {
                    awaited.erase(awaited.find(port));
                }
            }
            it->second = awaited;
            return true;
        }
        return false;
    };
    // A printed location after the first may list only the components its step moved.
    std::map<std::string, std::string> printed_so_far = path.start;
    for (const PrintedStep& printed : path.steps) {
        for (const auto& [component, location] : printed.locations) {
            printed_so_far[component] = location;
        }
        // Components that are not printed keep their previous place.
        std::map<std::string, std::string> current = previous;
        for (const auto& [component, location] : printed.locations) {
            current[component] = place_of(location);
        }
        std::vector<Move> changes;
        for (const auto& [component, place] : current) {
            if (previous.count(component) != 0 && previous[component] != place) {
                changes.push_back(Move{component, "", previous[component], place});
            }
        }
        // Taken before the update, so the step that completes the initialisation is skipped as
        // well. `previous` advances during skipped steps too, so the first real step is compared
        // with the right places.
        const bool was_init = !init_done;
        init_done = init_done || initialised(printed_so_far);
        previous = current;
        if (was_init) {
            continue;
        }
        if (!kernel) {
            if (printed.label == "BIP_Internal_Interaction") {
                if (changes.size() > 1) {
                    throw tarnwick::explorer::ExplorerError(
                        "an internal step moves " + std::to_string(changes.size()) + " components");
                }
                steps.push_back(changes.size() == 1 ? Step::internal(changes[0].component,
                                                                     changes[0].from, changes[0].to)
                                                    : Step::internal(""));
            } else {
                steps.push_back(Step::interaction(printed.label, changes));
            }
            continue;
        }
        // Awaited ports are tried before connector names, so a label that is both counts as a port
        // while an interaction waits for it.
        if (take_ports(printed.label, changes)) {
            continue;
        }
        const auto connector = connectors.find(printed.label);
        if (connector != connectors.end()) {
            // The index is taken before the step is added. It stays valid as `steps` grows, which
            // a pointer to the step would not.
            open.emplace_back(steps.size(), std::multiset<std::string>(connector->second.begin(),
                                                                       connector->second.end()));
            steps.push_back(Step::interaction(printed.label));
            continue;
        }
        if (const std::optional<Move> started = started_internal(printed.label)) {
            // The step is the started transition (a self-loop too); the edge that then moves
            // the component is part of it.
            steps.push_back(Step::internal(started->component, started->from, started->to));
            started_internals.insert(started->component);
            continue;
        }
        for (const Move& change : changes) {
            // A started component's first change of place is absorbed here, because its step was
            // added when the label was read.
            if (started_internals.erase(change.component) == 0) {
                steps.push_back(Step::internal(change.component, change.from, change.to));
            }
        }
        // A started self-loop changes no place, so its component would stay in the set and swallow
        // a later, separate move.
        if (printed.label == "internal") {
            started_internals.clear();
        }
    }
    return steps;
}

bool exhausted(const Outcome& outcome) {
    // The out-of-memory text counts only together with a nonzero status.
    return outcome.status == 1000 + SIGXCPU || outcome.status == 1000 + SIGKILL ||
           (outcome.status != 0 && outcome.err.find("std::bad_alloc") != std::string::npos);
}

std::string defect(const Outcome& outcome, tarnwick::explorer::Verdict expected,
                   const tarnwick::explorer::Model& model, const ConnectorPorts& connectors,
                   bool kernel, bool unknown_is_wrong) {
    using tarnwick::explorer::Verdict;
    // The checks go from cheap to costly: exit status, verdict, agreement with the explorer, then
    // replay of the path.
    if (outcome.status != 0) {
        std::string last_lines =
            outcome.err.substr(outcome.err.size() > 400 ? outcome.err.size() - 400 : 0);
        return "exit status " + std::to_string(outcome.status) + "\n" + last_lines;
    }
    const std::string said = verdict(outcome.out);
    if (said == "Unknown.") {
        return unknown_is_wrong ? "Unknown." : "";
    }
    if (said != "Safe." && said != "Not safe.") {
        return "no verdict";
    }
    if (said == "Safe.") {
        // If the explorer hit its state limit, "Safe." passes here, and "Not safe." is judged by
        // its path alone.
        return expected == Verdict::Reachable ? "Safe. on a reachable target" : "";
    }
    if (expected == Verdict::Unreachable) {
        return "Not safe. on an unreachable target";
    }
    const PrintedPath printed =
        read_counterexample(outcome.out, kernel ? "Transition" : "Interaction");
    std::vector<Step> steps;
    try {
        steps = explorer_steps(printed, connectors, kernel);
    } catch (const tarnwick::explorer::ExplorerError& error) {
        return std::string("the counterexample cannot be read: ") + error.what();
    }
    const tarnwick::explorer::ReplayResult replayed = replay(model, steps);
    if (replayed.ok()) {
        return "";
    }
    // failed_step counts from 0 and the message from 1.
    std::string text = replayed.executable ? "the counterexample does not end in a target:\n"
                                           : "step " + std::to_string(replayed.failed_step + 1) +
                                                 " of the counterexample cannot be taken:\n";
    for (const Step& step : steps) {
        text += "  " + to_string(step) + "\n";
    }
    return text;
}

} // namespace checker_runs
