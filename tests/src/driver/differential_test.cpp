// The verdicts of both programs against the explicit-state explorer, over the fixture models
// and the options that change how the search runs: every "Not safe." path must replay in the
// explorer, and the two programs must agree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/src/driver/checker_runs.h"
#include "tests/support/explorer/bip_explorer.h"
#include "tests/support/test_scale.h"

namespace {

using namespace tarnwick::explorer;

const std::string models_dir = TARNWICK_TEST_DATA "/src/models";

// With TARNWICK_FULL_DIFFERENTIAL set, every model runs every combination of options (hours of
// CPU under the sanitizers); otherwise each model runs both reductions together and one other
// reduction setting in turn (every reduction setting with TARNWICK_FULL_TESTS), with one setting
// of the other options per program (one per repair heuristic where the fixture asks for it),
// shifted per model so that every value of every option occurs across the models. (Each run is a
// process of one to a few CPU-seconds under the sanitizers.)
bool full_product() {
    const char* full = std::getenv("TARNWICK_FULL_DIFFERENTIAL");
    return full != nullptr && *full != '\0' && std::string(full) != "0";
}

const std::vector<std::vector<std::string>> reductions = {
    {}, {"--enable_POR"}, {"--enable_sleep_set"}, {"--enable_POR", "--enable_sleep_set"}};
const std::vector<std::string> orders = {"DFS", "BFS"};
const std::vector<std::string> heuristics = {"keep_subtree", "remove_subtree", "restart_tree"};
const std::vector<std::string> abstraction_types = {"AllSmt", "Cartesian", "SimpleStructural",
                                                    "LowLevelStructural", "HYBRID"};

struct Program {
    std::string path;
    std::string name;
    // The program's own switch and its two settings.
    std::vector<std::vector<std::string>> variants;
    bool kernel;
};

const std::vector<Program>& programs() {
    static const std::vector<Program> all = {
        {ORVANTH4BIP_PATH,
         "orvanth4bip",
         {{"--interaction_execution=serialization"}, {"--interaction_execution=concurrent"}},
         true},
        {TARNWICK2_PATH, "tarnwick2", {{}, {"--guided_search"}}, false},
    };
    return all;
}

std::vector<std::string> arguments(std::size_t reduction, std::size_t order, std::size_t heuristic,
                                   const std::vector<std::string>& variant,
                                   const std::string& abstraction, const std::string& model) {
    std::vector<std::string> words = reductions[reduction];
    words.push_back("--node_expansion_strategy=" + orders[order]);
    words.push_back("--refinement_heuristics=" + heuristics[heuristic]);
    words.insert(words.end(), variant.begin(), variant.end());
    words.push_back("--abstraction_type=" + abstraction);
    words.push_back("--verbosity_level=-2");
    words.push_back(model);
    return words;
}

struct Job {
    std::string model;
    std::size_t program;
    checker_runs::Run run;
};

// What the fixture asks of its runs in a line "// settings: ...": every repair heuristic
// ("every refinement heuristic", for a model whose fault showed under one repair only), every
// node expansion order with each of them ("every search order"), every reduction setting
// ("every reduction"), every value of every option ("every option value") and options for every
// run (the words that start with "--").
struct FixtureSettings {
    bool every_heuristic = false;
    bool every_order = false;
    bool every_reduction = false;
    // Every value of every option, under every reduction setting.
    bool every_option_value = false;
    std::vector<std::string> options;
};

FixtureSettings fixture_settings(const std::string& file) {
    FixtureSettings settings;
    std::ifstream in(file);
    std::string line;
    const std::string marker = "// settings:";
    while (std::getline(in, line)) {
        if (line.rfind(marker, 0) != 0) {
            continue;
        }
        settings.every_heuristic = line.find("every refinement heuristic") != std::string::npos;
        settings.every_order = line.find("every search order") != std::string::npos;
        settings.every_reduction = line.find("every reduction") != std::string::npos;
        settings.every_option_value = line.find("every option value") != std::string::npos;
        std::istringstream words(line.substr(marker.size()));
        std::string word;
        while (words >> word) {
            if (word.back() == ',') {
                word.pop_back();
            }
            if (word.rfind("--", 0) == 0) {
                settings.options.push_back(word);
            }
        }
    }
    return settings;
}

// The runs of one model: the whole product (each abstraction once more) in full mode, otherwise
// one run per program and reduction setting, or one per program, reduction setting, repair
// heuristic and node expansion order as far as the fixture asks for them.
std::vector<Job> jobs_for(const std::string& file, std::size_t shift) {
    const std::string name = file.substr(file.find_last_of('/') + 1);
    const FixtureSettings settings = fixture_settings(file);
    const bool all_heuristics = settings.every_heuristic;
    std::vector<Job> jobs;
    for (std::size_t p = 0; p < programs().size(); ++p) {
        const Program& program = programs()[p];
        const auto add = [&](std::size_t r, std::size_t o, std::size_t h, std::size_t v,
                             const std::string& abstraction) {
            std::vector<std::string> words =
                arguments(r, o, h, program.variants[v], abstraction, file);
            // After the shifted options, before the model: the fixture's options win.
            words.insert(words.end() - 1, settings.options.begin(), settings.options.end());
            jobs.push_back(Job{name, p, checker_runs::Run{program.path, program.name, words, ""}});
        };
        if (settings.every_option_value && !full_product()) {
            // Per reduction setting two runs, five with TARNWICK_FULL_TESTS, shifted so that
            // every value of every other option occurs under each (with the full tests) or
            // across them.
            const std::size_t per_reduction = test_support::full_tests() ? 5 : 2;
            for (std::size_t r = 0; r < reductions.size(); ++r) {
                for (std::size_t j = 0; j < per_reduction; ++j) {
                    const std::size_t i = per_reduction * r + j;
                    add(r, j % orders.size(), i % heuristics.size(),
                        (i / 2 + j) % program.variants.size(),
                        abstraction_types[i % abstraction_types.size()]);
                }
            }
            continue;
        }
        if (full_product()) {
            for (std::size_t r = 0; r < reductions.size(); ++r) {
                for (std::size_t o = 0; o < orders.size(); ++o) {
                    for (std::size_t h = 0; h < heuristics.size(); ++h) {
                        for (std::size_t v = 0; v < program.variants.size(); ++v) {
                            add(r, o, h, v, abstraction_types[0]);
                        }
                    }
                }
            }
            for (std::size_t a = 1; a < abstraction_types.size(); ++a) {
                add(a % reductions.size(), a % orders.size(), a % heuristics.size(),
                    a % program.variants.size(), abstraction_types[a]);
            }
            continue;
        }
        // Both reductions together on every model and one other reduction setting in turn; every
        // setting on request or where the fixture asks for it.
        for (std::size_t r = 0; r < reductions.size(); ++r) {
            if (!settings.every_reduction && !test_support::full_tests() &&
                r != reductions.size() - 1 && r != shift % (reductions.size() - 1)) {
                continue;
            }
            for (std::size_t h = 0; h < heuristics.size(); ++h) {
                for (std::size_t o = 0; o < orders.size(); ++o) {
                    const std::size_t k = shift + h + r + o;
                    const std::size_t heuristic = all_heuristics ? h : (k / 8) % heuristics.size();
                    const std::size_t order = settings.every_order ? o : (k / 4) % orders.size();
                    add(r, order, heuristic, (k / 3) % program.variants.size(),
                        abstraction_types[(k + p) % abstraction_types.size()]);
                    if (!settings.every_order) {
                        break;
                    }
                }
                if (!all_heuristics) {
                    break;
                }
            }
        }
    }
    return jobs;
}

// The models whose arithmetic is not linear: their names start with "nonlinear".
bool nonlinear(const std::string& model) {
    return model.rfind("nonlinear", 0) == 0;
}

struct Expected {
    Verdict verdict;
    const Model* model;
    checker_runs::ConnectorPorts connectors;
};

TEST(Differential, VerdictsAgreeWithTheExplorer) {
    const std::vector<std::string> files = model_files(models_dir);
    ASSERT_FALSE(files.empty());
    std::map<std::string, Model> models;
    std::map<std::string, Expected> expected;
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = files[i].substr(files[i].find_last_of('/') + 1);
        const Model& model = models.emplace(name, Model::from_file(files[i])).first->second;
        const Result explored = explore(model);
        ASSERT_TRUE(explored.complete) << name;
        expected.emplace(name,
                         Expected{explored.verdict, &model, checker_runs::connector_ports(model)});
        for (Job& job : jobs_for(files[i], i)) {
            jobs.push_back(std::move(job));
        }
    }
    std::vector<checker_runs::Run> runs;
    for (const Job& job : jobs) {
        runs.push_back(job.run);
    }
    const auto outcomes = checker_runs::run_all(runs, checker_runs::parallel_jobs(), 300);

    // model -> program -> verdicts seen
    std::map<std::string, std::map<std::size_t, std::set<std::string>>> seen;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        const auto& outcome = outcomes[i];
        const Expected& wanted = expected.at(job.model);
        SCOPED_TRACE(checker_runs::command_line(job.run));
        seen[job.model][job.program].insert(checker_runs::verdict(outcome.out));
        // On the non-linear models a checker without their arithmetic may give up, never fail
        // or claim a wrong verdict. Elsewhere both must decide.
        const bool decided = !nonlinear(job.model);
        EXPECT_EQ(checker_runs::defect(outcome, wanted.verdict, *wanted.model, wanted.connectors,
                                       programs()[job.program].kernel, decided),
                  "");
    }
    // Both programs give the same verdicts on every model; on the non-linear ones either may
    // give up where the other decides.
    for (const auto& [model, by_program] : seen) {
        SCOPED_TRACE(model);
        ASSERT_EQ(by_program.size(), 2u);
        if (!nonlinear(model)) {
            EXPECT_EQ(by_program.at(0), by_program.at(1));
        }
    }
}

} // namespace
