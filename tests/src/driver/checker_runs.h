// Runs of the two verifier programs from the tests: several at once in child processes, the
// masking of the local time, and the reading of verdicts and counterexamples from their output.
#ifndef TARNWICK_TESTS_SRC_DRIVER_CHECKER_RUNS_H
#define TARNWICK_TESTS_SRC_DRIVER_CHECKER_RUNS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/explorer/bip_explorer.h"
#include "tests/support/run_program.h"
#include "tests/support/text_shape.h"

namespace checker_runs {

struct Run {
    std::string program; // path of the executable
    std::string name;    // its argv[0]
    std::vector<std::string> arguments;
    std::string directory; // working directory; empty: the test's own
};

// "name arg1 arg2 ..." for messages.
inline std::string command_line(const Run& run) {
    std::string text = run.name;
    for (const std::string& argument : run.arguments) {
        text += " " + argument;
    }
    return text;
}

// Runs every program, at most `jobs` at a time, each with a CPU-time limit so that a run that
// does not end fails the test instead of hanging it; the outcomes come in the order of `runs`.
inline std::vector<test_support::ProgramOutcome> run_all(const std::vector<Run>& runs,
                                                         unsigned jobs, unsigned cpu_seconds) {
    struct Child {
        std::size_t index;
        int out_fd;
        int err_fd;
    };
    std::vector<test_support::ProgramOutcome> outcomes(runs.size(),
                                                       test_support::ProgramOutcome{"", "", -1});
    std::map<pid_t, Child> running;
    std::size_t next = 0;
    const auto start = [&](std::size_t index) {
        char out_name[] = "/tmp/tarnwick_run_out_XXXXXX";
        char err_name[] = "/tmp/tarnwick_run_err_XXXXXX";
        const int out_fd = mkstemp(out_name);
        const int err_fd = mkstemp(err_name);
        unlink(out_name);
        unlink(err_name);
        std::vector<std::string> words = runs[index].arguments;
        words.insert(words.begin(), runs[index].name);
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const rlimit limit{cpu_seconds, cpu_seconds};
            setrlimit(RLIMIT_CPU, &limit);
            if (!runs[index].directory.empty() && chdir(runs[index].directory.c_str()) != 0) {
                _exit(126);
            }
            if (dup2(out_fd, STDOUT_FILENO) < 0 || dup2(err_fd, STDERR_FILENO) < 0) {
                _exit(126);
            }
            execv(runs[index].program.c_str(), argv.data());
            _exit(127);
        }
        running[child] = Child{index, out_fd, err_fd};
    };
    while (next < runs.size() || !running.empty()) {
        while (next < runs.size() && running.size() < std::max(jobs, 1u)) {
            start(next++);
        }
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        const auto found = running.find(done);
        if (found == running.end()) {
            continue;
        }
        const Child child = found->second;
        running.erase(found);
        test_support::ProgramOutcome& outcome = outcomes[child.index];
        outcome.out = test_support::read_descriptor(child.out_fd);
        outcome.err = test_support::read_descriptor(child.err_fd);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    return outcomes;
}

// The number of programs to run at once: the machine's cores, at most four.
inline unsigned parallel_jobs() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

// Replaces the local time of the log by "<time>" and the analysis time by "<seconds>", after
// checking their shapes.
inline std::string mask_times(const std::string& out) {
    std::string text = out;
    const std::string log_label = "Main: Log time is ";
    std::string::size_type at = text.find(log_label);
    if (at != std::string::npos) {
        const std::string::size_type from = at + log_label.size();
        const std::string::size_type to = text.find('\n', from);
        const std::string time = text.substr(from, to - from);
        EXPECT_TRUE(has_shape(time, "Aaa Aaa _9 99:99:99 9999")) << time;
        text = text.substr(0, from) + "<time>" + text.substr(to);
    }
    // Every figure that ends in "s" on a line of the statistics is a time.
    static const std::regex seconds(": [0-9.e+-]+s\n");
    text = std::regex_replace(text, seconds, ": <seconds>s\n");
    static const std::regex analysis("Analysis time: [0-9.e+-]+\n");
    return std::regex_replace(text, analysis, "Analysis time: <seconds>\n");
}

// The value printed after "label : " (or "label: ") on its own line, or empty.
inline std::string figure(const std::string& out, const std::string& label) {
    for (const std::string separator : {" : ", ": "}) {
        const std::string::size_type at = out.find(label + separator);
        if (at != std::string::npos) {
            const std::string::size_type from = at + label.size() + separator.size();
            return out.substr(from, out.find('\n', from) - from);
        }
    }
    return "";
}

// "Safe.", "Not safe.", "Unknown." (from "Status : "), or empty when no verdict was printed.
inline std::string verdict(const std::string& out) {
    return figure(out, "Status");
}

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
inline PrintedPath read_counterexample(const std::string& out, const std::string& label_word) {
    PrintedPath path;
    const std::string::size_type section = out.find("Counter-example path: \n");
    if (section == std::string::npos) {
        return path;
    }
    std::istringstream in(out.substr(section));
    std::string line;
    static const std::regex entry("\\[atom: ([^;]*); loc: ([^\\]]*)\\]");
    const std::string label_prefix = label_word + ": ";
    bool started = false;
    while (std::getline(in, line)) {
        if (line.rfind(label_prefix, 0) == 0) {
            path.steps.push_back(PrintedStep{line.substr(label_prefix.size()), {}});
        } else if (!line.empty() && line[0] == '<') {
            std::map<std::string, std::string> locations;
            for (std::sregex_iterator it(line.begin(), line.end(), entry), end; it != end; ++it) {
                locations[(*it)[1]] = (*it)[2];
            }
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

// The place a printed location stands for: a wait location "I_l" waits at l.
inline std::string place_of(const std::string& location) {
    return location.rfind("I_", 0) == 0 ? location.substr(2) : location;
}

inline bool initialised(const std::map<std::string, std::string>& locations) {
    return std::none_of(locations.begin(), locations.end(),
                        [](const auto& entry) { return entry.second == "Init"; });
}

// The port names that, written one after the other, make the text (the label of component
// edges executed together); empty when there are none.
inline std::vector<std::string> port_sequence(const std::string& text,
                                              const std::set<std::string>& ports) {
    // last[i]: the port that ends a decomposition of the first i characters.
    std::vector<const std::string*> last(text.size() + 1, nullptr);
    std::vector<bool> reachable(text.size() + 1, false);
    reachable[0] = true;
    for (std::size_t from = 0; from < text.size(); ++from) {
        if (!reachable[from]) {
            continue;
        }
        for (const std::string& port : ports) {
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
    for (std::size_t end = text.size(); end > 0; end -= last[end]->size()) {
        sequence.insert(sequence.begin(), *last[end]);
    }
    return sequence;
}

// The explorer steps of a counterexample printed by either program. Steps before every
// component left its entry location are the initial transitions, which the explorer has done
// before its first state. A step of one interaction (its name is the label) moves the
// components whose place changes; the internal step ("BIP_Internal_Interaction") moves one
// component. In the kernel's paths an interaction is started by a label with its name and its
// components then move one edge each, labelled with their ports (several ports written together
// when the edges run at once), so those moves are gathered into the interaction's step; any
// other label (a wait step, an internal edge or the start of one) moves components alone.
// `connectors` gives the ports of each connector's participants.
inline std::vector<tarnwick::explorer::Step>
explorer_steps(const PrintedPath& path,
               const std::map<std::string, std::vector<std::string>>& connectors, bool kernel) {
    using tarnwick::explorer::Move;
    using tarnwick::explorer::Step;
    std::vector<Step> steps;
    std::map<std::string, std::string> previous;
    for (const auto& [component, location] : path.start) {
        previous[component] = place_of(location);
    }
    bool init_done = initialised(path.start);
    // The kernel's started interactions: their index in `steps` and the ports still to move.
    std::vector<std::pair<std::size_t, std::multiset<std::string>>> open;
    // Takes the label's ports from the latest started interactions that await them; false when
    // the label is not made of awaited ports.
    const auto take_ports = [&open, &steps](const std::string& label,
                                            const std::vector<Move>& changes) {
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            std::multiset<std::string> awaited = it->second;
            const std::set<std::string> awaited_ports(awaited.begin(), awaited.end());
            const std::vector<std::string> taken = port_sequence(label, awaited_ports);
            if (taken.empty()) {
                continue;
            }
            std::vector<Move> moves = changes.empty() ? std::vector<Move>{Move{}} : changes;
            for (Move& move : moves) {
                if (taken.size() == 1) {
                    move.port = label;
                }
                steps[it->first].moves.push_back(move);
            }
            for (const std::string& port : taken) {
                if (awaited.count(port) != 0) {
                    awaited.erase(awaited.find(port));
                }
            }
            it->second = awaited;
            return true;
        }
        return false;
    };
    for (const PrintedStep& printed : path.steps) {
        std::map<std::string, std::string> current;
        for (const auto& [component, location] : printed.locations) {
            current[component] = place_of(location);
        }
        std::vector<Move> changes;
        for (const auto& [component, place] : current) {
            if (previous.count(component) != 0 && previous[component] != place) {
                changes.push_back(Move{component, "", previous[component], place});
            }
        }
        const bool was_init = !init_done;
        init_done = init_done || initialised(printed.locations);
        previous = current;
        if (was_init) {
            continue;
        }
        if (!kernel) {
            if (printed.label == "BIP_Internal_Interaction") {
                steps.push_back(changes.size() == 1 ? Step::internal(changes[0].component,
                                                                     changes[0].from, changes[0].to)
                                                    : Step::internal(""));
                if (changes.size() > 1) {
                    ADD_FAILURE() << "an internal step moves " << changes.size() << " components";
                }
            } else {
                steps.push_back(Step::interaction(printed.label, changes));
            }
            continue;
        }
        if (take_ports(printed.label, changes)) {
            continue;
        }
        const auto connector = connectors.find(printed.label);
        if (connector != connectors.end()) {
            open.emplace_back(steps.size(), std::multiset<std::string>(connector->second.begin(),
                                                                       connector->second.end()));
            steps.push_back(Step::interaction(printed.label));
            continue;
        }
        for (const Move& change : changes) {
            steps.push_back(Step::internal(change.component, change.from, change.to));
        }
    }
    return steps;
}

} // namespace checker_runs

#endif
