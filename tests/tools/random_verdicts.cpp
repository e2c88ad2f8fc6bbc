// Runs both verifier programs on random BIP models (tests/support/explorer/random_model.h) and
// judges every verdict by the explicit-state explorer: "Safe." on a reachable target, "Not
// safe." on an unreachable one, a counterexample that does not replay to a target, a crash or a
// missing verdict is a defect; "Unknown." is counted, never a defect.
//
//   random_verdicts --orvanth4bip=PATH --tarnwick2=PATH [--seed=N] [--count=N]
//                   [--settings=N|all|default] [--rows=N] [--setting=OPTION,...] [--jobs=N]
//                   [--time_limit=S] [--memory_limit=MB] [--state_limit=N]
//                   [--keep=DIR] [--model=FILE]... [--print] [--list_unknown]
//                   [--floats=PERCENT] [--folding=PERCENT] [--by_value]
//
// Models are those of seeds N to N+count-1 (default 1 and 100), or the given files. The options
// are every option of the programs that bears on a run (`shared_options` and each program's own
// ones), with every value, and for the integer options a few values around their thresholds.
// Each model runs, per program, N settings drawn at random from them (default: 2); "all" runs
// --rows rows (default 4) of a covering design: for each abstraction type, every pair of values
// of two options acting under it stands in a row of that type, and consecutive seeds take
// consecutive rows, so that a few models run them all; every tenth seed also runs the values
// the program refuses (tarnwick2's transition methods without a transition builder), which must
// end in the refusal. "default" runs the default setting alone; --setting runs the given options
// alone (each program without the other's own options). Every run has --time_limit (default 20)
// and, unless its setting names one, --verbosity_level=-2, and at most `jobs` (default 2) run at
// once, each in a directory of its own (for its dump files); --memory_limit bounds each run's
// address space (release builds only). A model whose states exceed the state limit (default
// 100000) without a target is left out. --keep writes each model with a defect into DIR, the
// failing command lines in its first lines. --print writes the models' texts instead of running
// anything; --list_unknown names every run that ends "Unknown."; --by_value adds the figures of
// each program and option value. --floats and --folding are the generator's float and folding
// percentages (default 30 and 20; 0 and 0 give the models of the generator without float data
// and folded literals).
//
// Prints each defect as it is found (and each run stopped at the CPU or memory limit, which is
// neither a verdict nor a defect, and each run that used more than a second of CPU past its time
// limit), then per program the runs, the verdicts, the share of "Unknown.", the runs past the
// time limit and the CPU time. Status 0 without defect, 1 with one, 255 on a usage error.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/explorer/bip_explorer.h"
#include "tests/support/explorer/checker_runs.h"
#include "tests/support/explorer/option_cover.h"
#include "tests/support/explorer/random_model.h"

namespace {

using namespace tarnwick::explorer;

using Option = CoverOption;

// The option decides which of the abstraction engines' switches act.
const std::string context_option = "abstraction_type";

struct Program {
    std::string name;
    std::string path;
    bool kernel = false;
    // The program's own options and their values.
    std::vector<Option> own;
    // Option words the program refuses before any search, and the text its refusal holds.
    std::vector<std::string> refused;
    std::string refusal;
    // With --settings=all: the option words of each row of the covering design.
    std::vector<std::vector<std::string>> cover;
};

// Whether the option word sets one of the program's own options.
bool is_own(const Program& program, const std::string& word) {
    for (const Option& option : program.own) {
        if (word.rfind("--" + option.name, 0) == 0) {
            return true;
        }
    }
    return false;
}

// The options both programs have that bear on the search, with every value each takes, and the
// abstraction types under which the expression library's switches act.
const std::vector<Option>& shared_options() {
    static const std::vector<std::string> structural = {"SimpleStructural", "LowLevelStructural"};
    static const std::vector<std::string> hybrid = {"SimpleStructural", "LowLevelStructural",
                                                    "Hybrid"};
    static const std::vector<Option> options = {
        {"refinement_heuristics", {"keep_subtree", "remove_subtree", "restart_tree"}, {}},
        {"node_expansion_strategy", {"BFS", "DFS"}, {}},
        {"system_precision_updating", {"global", "glocal"}, {}},
        {context_option,
         {"AllSmt", "Cartesian", "SimpleStructural", "LowLevelStructural", "Hybrid"},
         {}},
        {"enable_POR", {"false", "true"}, {}},
        {"enable_sleep_set", {"false", "true"}, {}},
        {"component_precision_updating", {"global", "glocal", "local"}, {}},
        // Above 2 the engines log their steps, and the first program's engine leaves out a
        // shortcut of its coverage check.
        {"verbosity_level", {"-2", "0", "1", "3"}, {}},
        {"dump_cfa", {"false", "true"}, {}},
        {"dump_art", {"false", "true"}, {}},
        {"dump_precision", {"false", "true"}, {}},
        {"print_values", {"false", "true"}, {}},
        {"print_default_setting", {"false", "true"}, {}},
        // The expression library's switches of the structural and hybrid engines.
        {"structural_analysis_conjunct_analysis", {"false", "true"}, structural},
        {"structural_analysis_inlining", {"false", "true"}, structural},
        {"structural_analysis_generate_bdds", {"false", "true"}, structural},
        {"structural_analysis_use_hybrid_quantification", {"false", "true"}, structural},
        {"low_level_structural_analysis_generate_dnf", {"false", "true"}, {"LowLevelStructural"}},
        {"low_level_structural_analysis_enable_dagostino_optimization",
         {"false", "true"},
         {"LowLevelStructural"}},
        {"low_level_structural_analysis_left_conjunct_before_right",
         {"false", "true"},
         {"LowLevelStructural"}},
        {"simple_structural_analysis_preassert_conjuncts", {"false", "true"}, {"SimpleStructural"}},
        {"simple_structural_analysis_enable_incrementality",
         {"false", "true"},
         {"SimpleStructural"}},
        {"hybrid_backjumping", {"false", "true"}, hybrid},
        {"hybrid_use_threshold", {"false", "true"}, hybrid},
        {"hybrid_threshold", {"-1", "0", "1", "2", "8"}, hybrid},
        {"hybrid_cs_opt", {"false", "true"}, {"Hybrid"}},
    };
    return options;
}

// Every option a program's settings give, in their order.
std::vector<Option> options_of(const Program& program) {
    std::vector<Option> options = shared_options();
    options.insert(options.end(), program.own.begin(), program.own.end());
    return options;
}

std::size_t context_index(const std::vector<Option>& options) {
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].name == context_option) {
            return i;
        }
    }
    return options.size();
}

// FNV-1a: a seed from a name that is the same in every build.
std::uint64_t name_seed(const std::string& name) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return hash;
}

struct Settings {
    enum class Mode { Sample, All, Default, Given };
    Mode mode = Mode::Sample;
    unsigned sample = 2;
    unsigned rows = 4;              // rows of the covering design per model and program
    std::vector<std::string> given; // option words of Mode::Given
};

// The generator's models with float data and folded literals.
RandomModelParameters default_generator() {
    RandomModelParameters parameters;
    parameters.float_percent = 30;
    parameters.folding_percent = 20;
    return parameters;
}

struct Configuration {
    std::vector<Program> programs;
    std::uint64_t seed = 1;
    std::uint64_t count = 100;
    Settings settings;
    unsigned jobs = 2;
    unsigned time_limit = 20;
    std::size_t state_limit = 100000;
    unsigned memory_limit = 0; // megabytes of address space per run; 0: none
    std::string keep;
    std::vector<std::string> files;
    bool print = false;
    bool list_unknown = false;
    bool by_value = false;
    RandomModelParameters generator = default_generator();
};

// splitmix64: the settings of a model depend on its seed alone.
std::uint64_t mix(std::uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

std::vector<std::string> option_words(const std::vector<Option>& options,
                                      const std::vector<std::size_t>& choice) {
    std::vector<std::string> text;
    for (std::size_t i = 0; i < options.size(); ++i) {
        text.push_back("--" + options[i].name + "=" + options[i].values[choice[i]]);
    }
    return text;
}

// The rows of the program's covering design as option words.
std::vector<std::vector<std::string>> covering_settings(const Program& program) {
    const std::vector<Option> options = options_of(program);
    std::vector<std::vector<std::string>> rows;
    for (const CoverRow& row :
         pairwise_cover(options, context_index(options), name_seed(program.name))) {
        rows.push_back(option_words(options, row));
    }
    return rows;
}

// Whether a model of this seed also runs the program's refused option words.
bool runs_refusals(std::uint64_t model_seed) {
    return model_seed % 10 == 0;
}

// The option words of every setting a program runs on a model.
std::vector<std::vector<std::string>> settings_for(const Program& program,
                                                   const std::vector<Program>& programs,
                                                   const Settings& settings,
                                                   std::uint64_t model_seed) {
    const std::vector<Option> options = options_of(program);
    std::vector<std::vector<std::string>> all;
    if (settings.mode == Settings::Mode::Default) {
        all.emplace_back();
        return all;
    }
    if (settings.mode == Settings::Mode::Given) {
        // The other programs' own options are left out.
        std::vector<std::string> words;
        for (const std::string& word : settings.given) {
            bool other = false;
            for (const Program& each : programs) {
                other = other || (&each != &program && is_own(each, word));
            }
            if (!other || is_own(program, word)) {
                words.push_back(word);
            }
        }
        all.push_back(words);
        return all;
    }
    if (settings.mode == Settings::Mode::All) {
        // Consecutive seeds take consecutive rows, so that every few models run every row.
        const std::size_t rows = program.cover.size();
        const std::size_t first = static_cast<std::size_t>((model_seed % rows) * settings.rows);
        for (unsigned k = 0; k < settings.rows && k < rows; ++k) {
            all.push_back(program.cover[(first + k) % rows]);
        }
        if (runs_refusals(model_seed)) {
            for (const std::string& word : program.refused) {
                all.push_back({word});
            }
        }
        return all;
    }
    std::vector<std::size_t> choice(options.size(), 0);
    std::uint64_t state = mix(model_seed ^ mix(name_seed(program.name)));
    for (unsigned k = 0; k < settings.sample; ++k) {
        for (std::size_t i = 0; i < options.size(); ++i) {
            state = mix(state);
            choice[i] = static_cast<std::size_t>(state % options[i].values.size());
        }
        all.push_back(option_words(options, choice));
    }
    return all;
}

struct Tally {
    std::uint64_t runs = 0;
    std::uint64_t safe = 0;
    std::uint64_t not_safe = 0;
    std::uint64_t unknown = 0;
    std::uint64_t defects = 0;
    std::uint64_t exhausted = 0; // stopped at the CPU or memory limit
    std::uint64_t overtime = 0;  // more than a second of CPU past the time limit
    std::uint64_t refused = 0;   // float data refused by the structural engines with inlining
    std::uint64_t refusals = 0;  // option values the program refuses, refused as it should
    double cpu_seconds = 0;
};

void print_tally(std::ostream& out, const std::string& name, const Tally& tally) {
    const double unknown_share = tally.runs == 0 ? 0.0
                                                 : 100.0 * static_cast<double>(tally.unknown) /
                                                       static_cast<double>(tally.runs);
    out << name << ": " << tally.runs << " runs, " << tally.safe << " safe, " << tally.not_safe
        << " not safe, " << tally.unknown << " unknown (" << std::fixed << std::setprecision(2)
        << unknown_share << " %), " << tally.exhausted << " stopped at a limit, " << tally.overtime
        << " over the time limit by more than 1 s, " << tally.refused
        << " float models refused by inlining, " << tally.refusals << " refusals, " << tally.defects
        << " defects, " << std::setprecision(1) << tally.cpu_seconds << " CPU-s"
        << std::defaultfloat << "\n";
}

// A model ready to be judged: its file, the explorer's verdict and what replays need.
struct Judged {
    std::string name; // "seed N" or the file
    std::string file;
    std::string text;
    Verdict verdict = Verdict::Unreachable;
    std::unique_ptr<Model> model;
    checker_runs::ConnectorPorts connectors;
    std::vector<std::string> failures; // command lines with a defect
};

struct Job {
    std::uint64_t model;
    std::size_t program;
    checker_runs::Run run;
    bool refusal = false; // the run must end with the program's refusal
    std::vector<std::string> setting;
};

bool parse_number(const std::string& text, std::uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

int usage_error(const std::string& message) {
    std::cerr << "random_verdicts: " << message
              << "\nusage: random_verdicts --orvanth4bip=PATH --tarnwick2=PATH [--seed=N] "
                 "[--count=N] [--settings=N|all|default] [--rows=N] [--setting=OPTION,...] "
                 "[--jobs=N] "
                 "[--time_limit=S] [--memory_limit=MB] "
                 "[--state_limit=N] [--keep=DIR] [--model=FILE]... [--print] [--list_unknown] "
                 "[--floats=PERCENT] [--folding=PERCENT] [--by_value]"
              << std::endl;
    return 255;
}

std::optional<std::string> parse(int argc, char** argv, Configuration& configuration) {
    std::string orvanth4bip;
    std::string tarnwick2;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
        std::uint64_t number = 0;
        const bool numeric = parse_number(value, number);
        if (name == "--orvanth4bip") {
            orvanth4bip = value;
        } else if (name == "--tarnwick2") {
            tarnwick2 = value;
        } else if (name == "--seed" && numeric) {
            configuration.seed = number;
        } else if (name == "--count" && numeric) {
            configuration.count = number;
        } else if (name == "--settings" && (numeric || value == "all" || value == "default")) {
            configuration.settings.mode = value == "all"       ? Settings::Mode::All
                                          : value == "default" ? Settings::Mode::Default
                                                               : Settings::Mode::Sample;
            configuration.settings.sample = static_cast<unsigned>(number);
        } else if (name == "--rows" && numeric && number > 0) {
            configuration.settings.rows = static_cast<unsigned>(number);
        } else if (name == "--setting") {
            configuration.settings.mode = Settings::Mode::Given;
            std::istringstream words(value);
            std::string word;
            while (std::getline(words, word, ',')) {
                if (!word.empty()) {
                    configuration.settings.given.push_back(word);
                }
            }
        } else if (name == "--jobs" && numeric && number > 0) {
            configuration.jobs = static_cast<unsigned>(number);
        } else if (name == "--time_limit" && numeric) {
            configuration.time_limit = static_cast<unsigned>(number);
        } else if (name == "--memory_limit" && numeric) {
            configuration.memory_limit = static_cast<unsigned>(number);
        } else if (name == "--state_limit" && numeric) {
            configuration.state_limit = static_cast<std::size_t>(number);
        } else if (name == "--keep" && !value.empty()) {
            configuration.keep = value;
        } else if (name == "--model" && !value.empty()) {
            configuration.files.push_back(value);
        } else if (name == "--floats" && numeric && number <= 100) {
            configuration.generator.float_percent = static_cast<unsigned>(number);
        } else if (name == "--folding" && numeric && number <= 100) {
            configuration.generator.folding_percent = static_cast<unsigned>(number);
        } else if (argument == "--print") {
            configuration.print = true;
        } else if (argument == "--list_unknown") {
            configuration.list_unknown = true;
        } else if (argument == "--by_value") {
            configuration.by_value = true;
        } else {
            return "bad argument \"" + argument + "\"";
        }
    }
    if (!configuration.print && (orvanth4bip.empty() || tarnwick2.empty())) {
        return "the paths of both programs are needed";
    }
    // The runs start in directories of their own.
    std::vector<std::string*> paths = {&orvanth4bip, &tarnwick2};
    for (std::string& file : configuration.files) {
        paths.push_back(&file);
    }
    for (std::string* path : paths) {
        if (!path->empty()) {
            std::error_code error;
            const std::filesystem::path absolute = std::filesystem::absolute(*path, error);
            if (!error) {
                *path = absolute.string();
            }
        }
    }
    configuration.programs = {
        {"orvanth4bip",
         orvanth4bip,
         true,
         {{"interaction_execution", {"serialization", "concurrent"}, {}}},
         {},
         "",
         {}},
        // The two transition methods without a transition builder are refused.
        {"tarnwick2",
         tarnwick2,
         false,
         {{"guided_search", {"false", "true"}, {}},
          {"transition_method", {"Simple", "Compact"}, {}}},
         {"--transition_method=SSA", "--transition_method=LocalSSA"},
         "is not supported; use Simple or Compact.",
         {}},
    };
    if (configuration.settings.mode == Settings::Mode::All) {
        for (Program& program : configuration.programs) {
            program.cover = covering_settings(program);
        }
    }
    return std::nullopt;
}

// Loads and explores the model; empty when the explorer cannot judge it.
std::optional<std::string> judge(Judged& judged, std::size_t state_limit) {
    try {
        judged.model = std::make_unique<Model>(Model::from_text(judged.text, judged.file));
        Options options;
        options.state_limit = state_limit;
        const Result result = explore(*judged.model, options);
        if (result.verdict == Verdict::StateLimitExceeded) {
            return "more than " + std::to_string(state_limit) + " states";
        }
        judged.verdict = result.verdict;
        judged.connectors = checker_runs::connector_ports(*judged.model);
    } catch (const ExplorerError& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

void keep_model(const Configuration& configuration, const Judged& judged) {
    if (configuration.keep.empty()) {
        return;
    }
    std::filesystem::create_directories(configuration.keep);
    const std::string base = std::filesystem::path(judged.file).filename().string();
    std::ofstream out(configuration.keep + "/" + base);
    for (const std::string& failure : judged.failures) {
        out << "// " << failure << "\n";
    }
    out << "// explorer: " << judged.verdict << "\n" << judged.text;
}

} // namespace

int main(int argc, char** argv) {
    Configuration configuration;
    if (const auto error = parse(argc, argv, configuration)) {
        return usage_error(*error);
    }
    if (configuration.print) {
        for (std::uint64_t s = 0; s < configuration.count; ++s) {
            std::cout << random_model(configuration.seed + s, configuration.generator) << "\n";
        }
        return 0;
    }

    std::error_code ignored;
    std::string scratch_template =
        (std::filesystem::temp_directory_path(ignored) / "random_verdicts_XXXXXX").string();
    if (mkdtemp(scratch_template.data()) == nullptr) {
        return usage_error("cannot create a scratch directory");
    }
    const std::string scratch = scratch_template;

    std::vector<Tally> tallies(configuration.programs.size());
    std::uint64_t reachable = 0;
    std::uint64_t unreachable = 0;
    std::uint64_t left_out = 0;
    std::map<std::string, std::uint64_t> left_out_reasons;

    // Models are made and explored as the jobs ask for runs, so that the jobs stay busy; a
    // model is dropped when its last run ended, so that memory stays small.
    const std::uint64_t total =
        configuration.files.empty() ? configuration.count : configuration.files.size();
    std::uint64_t made = 0;
    std::map<std::uint64_t, Judged> models; // by model number, while runs of it are open
    std::map<std::uint64_t, std::size_t> open_runs;
    std::deque<Job> pending;
    std::map<std::size_t, Job> started; // by run number: the order `next` gives them
    std::size_t given = 0;
    const auto prepare_model = [&]() {
        const std::uint64_t m = made++;
        Judged judged;
        std::uint64_t model_seed = m;
        if (configuration.files.empty()) {
            model_seed = configuration.seed + m;
            judged.name = "seed " + std::to_string(model_seed);
            judged.text = random_model(model_seed, configuration.generator);
            judged.file = scratch + "/seed_" + std::to_string(model_seed) + ".bip";
            std::ofstream out(judged.file);
            out << judged.text;
            out.close();
            if (!out) {
                // The runs would read a cut model: no judgement can be made.
                std::cerr << "random_verdicts: cannot write " << judged.file << std::endl;
                std::exit(255);
            }
        } else {
            judged.name = configuration.files[m];
            judged.file = configuration.files[m];
            std::ifstream in(judged.file);
            std::ostringstream text;
            text << in.rdbuf();
            judged.text = text.str();
        }
        if (const auto reason = judge(judged, configuration.state_limit)) {
            ++left_out;
            const std::string key =
                reason->rfind("more than", 0) == 0 ? "over the state limit" : "explorer errors";
            if (left_out_reasons[key]++ < 3) {
                std::cout << "left out " << judged.name << ": " << *reason << std::endl;
            }
            if (configuration.files.empty()) {
                std::filesystem::remove(judged.file, ignored);
            }
            return;
        }
        ++(judged.verdict == Verdict::Reachable ? reachable : unreachable);
        for (std::size_t p = 0; p < configuration.programs.size(); ++p) {
            const Program& program = configuration.programs[p];
            for (const std::vector<std::string>& setting : settings_for(
                     program, configuration.programs, configuration.settings, model_seed)) {
                std::vector<std::string> words = setting;
                const bool refusal =
                    std::any_of(setting.begin(), setting.end(), [&](const std::string& word) {
                        return std::find(program.refused.begin(), program.refused.end(), word) !=
                               program.refused.end();
                    });
                words.push_back("--time_limit=" + std::to_string(configuration.time_limit));
                if (std::none_of(setting.begin(), setting.end(), [](const std::string& word) {
                        return word.rfind("--verbosity_level", 0) == 0;
                    })) {
                    words.push_back("--verbosity_level=-2");
                }
                words.push_back(judged.file);
                pending.push_back(
                    Job{m, p, {program.path, program.name, words, ""}, refusal, setting});
                ++open_runs[m];
            }
        }
        models.emplace(m, std::move(judged));
    };
    const auto next = [&]() -> std::optional<checker_runs::Run> {
        while (pending.empty() && made < total) {
            prepare_model();
        }
        if (pending.empty()) {
            return std::nullopt;
        }
        Job job = pending.front();
        pending.pop_front();
        // Each run writes its dump files into a directory of its own.
        job.run.directory = scratch + "/run_" + std::to_string(given);
        std::filesystem::create_directory(job.run.directory, ignored);
        started.emplace(given++, job);
        return job.run;
    };
    std::map<std::string, Tally> value_tallies; // by program and option word
    const auto finish = [&](std::size_t i, const checker_runs::Outcome& outcome) {
        const Job& job = started.at(i);
        Judged& judged = models.at(job.model);
        const Program& program = configuration.programs[job.program];
        std::vector<Tally*> counted = {&tallies[job.program]};
        if (configuration.by_value) {
            for (const std::string& word : job.setting) {
                counted.push_back(&value_tallies[program.name + " " + word]);
            }
        }
        const auto count = [&counted](std::uint64_t Tally::*field) {
            for (Tally* tally : counted) {
                ++(tally->*field);
            }
        };
        count(&Tally::runs);
        for (Tally* tally : counted) {
            tally->cpu_seconds += outcome.cpu_seconds;
        }
        const std::string said = checker_runs::verdict(outcome.out);
        if (said == "Safe.") {
            count(&Tally::safe);
        } else if (said == "Not safe.") {
            count(&Tally::not_safe);
        } else if (said == "Unknown.") {
            count(&Tally::unknown);
        }
        if (said == "Unknown." && configuration.list_unknown) {
            std::cout << "UNKNOWN " << judged.name << " (explorer: " << judged.verdict << ", "
                      << outcome.cpu_seconds << " CPU-s): " << checker_runs::command_line(job.run)
                      << std::endl;
        }
        if (outcome.cpu_seconds > configuration.time_limit + 1.0) {
            count(&Tally::overtime);
            std::cout << "OVERTIME " << judged.name << " (" << outcome.cpu_seconds
                      << " CPU-s): " << checker_runs::command_line(job.run) << std::endl;
        }
        std::string defect;
        if (checker_runs::exhausted(outcome)) {
            count(&Tally::exhausted);
            // Much system time points at the machine (paging) rather than the program.
            std::cout << "EXHAUSTED " << judged.name << " (status " << outcome.status << ", "
                      << outcome.cpu_seconds << " CPU-s, " << outcome.system_seconds
                      << " of them system): " << checker_runs::command_line(job.run) << std::endl;
            return;
        }
        if (job.refusal) {
            // Refused before the model is read: status 255, the refusal and no verdict.
            if (outcome.status == 255 && outcome.err.find(program.refusal) != std::string::npos &&
                said.empty()) {
                count(&Tally::refusals);
                return;
            }
            defect = "no refusal (status " + std::to_string(outcome.status) + ")\n" + outcome.err;
        } else if (outcome.status == 255 &&
                   outcome.err.find("the structural engines with --structural_analysis_inlining "
                                    "compute with integer constants only") != std::string::npos) {
            // The structural engines with inlining refuse float data before any search, as the
            // driver documents: no verdict, and no defect.
            count(&Tally::refused);
            return;
        } else {
            defect = checker_runs::defect(outcome, judged.verdict, *judged.model, judged.connectors,
                                          program.kernel);
        }
        if (defect.empty()) {
            return;
        }
        count(&Tally::defects);
        const std::string command = checker_runs::command_line(job.run);
        judged.failures.push_back(command);
        std::cout << "DEFECT " << judged.name << " (explorer: " << judged.verdict
                  << "): " << command << "\n  " << defect << std::endl;
    };
    // A run that overruns its time limit by far is killed by the CPU limit.
    const unsigned cpu_limit = configuration.time_limit * 3 + 30;
    checker_runs::run_each(
        next, configuration.jobs, cpu_limit,
        [&](std::size_t i, checker_runs::Outcome outcome) {
            finish(i, outcome);
            const std::uint64_t m = started.at(i).model;
            std::filesystem::remove_all(started.at(i).run.directory, ignored);
            started.erase(i);
            if (--open_runs.at(m) != 0) {
                return;
            }
            open_runs.erase(m);
            const Judged& judged = models.at(m);
            if (!judged.failures.empty()) {
                keep_model(configuration, judged);
            }
            if (configuration.files.empty()) {
                std::filesystem::remove(judged.file, ignored);
            }
            models.erase(m);
        },
        configuration.memory_limit);
    std::filesystem::remove_all(scratch, ignored);

    std::cout << "models: " << reachable + unreachable << " judged (" << reachable << " reachable, "
              << unreachable << " unreachable), " << left_out << " left out";
    for (const auto& [reason, count] : left_out_reasons) {
        std::cout << "; " << count << " " << reason;
    }
    std::cout << "\n";
    std::uint64_t defects = 0;
    for (std::size_t p = 0; p < configuration.programs.size(); ++p) {
        const Program& program = configuration.programs[p];
        print_tally(std::cout, program.name, tallies[p]);
        if (!program.cover.empty()) {
            std::cout << "  " << program.cover.size() << " rows in the covering design\n";
        }
        defects += tallies[p].defects;
    }
    if (configuration.by_value) {
        for (const auto& [key, tally] : value_tallies) {
            print_tally(std::cout, key, tally);
        }
    }
    return defects == 0 ? 0 : 1;
}
