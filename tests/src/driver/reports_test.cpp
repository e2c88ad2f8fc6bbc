// What both checkers print and write at the end of a run: golden standard output of a safe and
// an unsafe model, the tree figures, the dump files and their names, and the runs that end with
// an error.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/src/driver/checker_runs.h"
#include "tests/support/read_descriptor.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_text_file;

const std::string report_models_dir = TARNWICK_TEST_DATA "/src/models";
const std::string golden_dir = TARNWICK_TEST_DATA "/src/driver";

struct Checker {
    std::string path;
    std::string name;
};

const std::vector<Checker> checkers = {{ORVANTH4BIP_PATH, "orvanth4bip"},
                                       {TARNWICK2_PATH, "tarnwick2"}};

// A fresh empty directory under /tmp, removed with its files at the end of the test.
class ScratchDirectory {
public:
    ScratchDirectory() {
        char name[] = "/tmp/tarnwick_reports_XXXXXX";
        path_ = mkdtemp(name);
    }
    ~ScratchDirectory() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The occurrences of `part` in the text.
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

std::vector<checker_runs::Outcome> run_all(const std::vector<checker_runs::Run>& runs) {
    return checker_runs::run_all(runs, checker_runs::parallel_jobs(), 300);
}

// Standard output, times masked, of the default run of a safe and an unsafe model.
TEST(Reports, GoldenStandardOutput) {
    std::vector<checker_runs::Run> runs;
    std::vector<std::string> goldens;
    for (const Checker& program : checkers) {
        for (const std::string model : {"handshake_safe", "handshake_unsafe"}) {
            runs.push_back({program.path, program.name, {model + ".bip"}, report_models_dir});
            goldens.push_back(golden_dir + "/" + program.name + "_" + model + ".out");
        }
    }
    const auto outcomes = run_all(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(checker_runs::command_line(runs[i]));
        EXPECT_EQ(outcomes[i].status, 0);
        EXPECT_EQ(outcomes[i].err, "");
        EXPECT_EQ(checker_runs::mask_times(outcomes[i].out), read_text_file(goldens[i]));
    }
}

// The statistics and the tree of the first program are the same whether its coverage lookups
// go through the tree's index of expanded nodes (the default) or ask every candidate, as they
// do when each check is logged (verbosity 3): the index only saves the checks that the kernel
// states decide, and counts them all the same.
TEST(Reports, IndexedCoverageCountsWhatEveryCheckCounts) {
    const std::vector<std::vector<std::string>> settings = {
        {}, {"--enable_POR", "--enable_sleep_set"}, {"--interaction_execution=concurrent"}};
    std::vector<checker_runs::Run> runs;
    for (const std::string model : {"handshake_safe", "handshake_unsafe", "philosophers_deadlock_3",
                                    "sleep_set_choices", "token_ring_4", "counters_safe"}) {
        for (const std::vector<std::string>& setting : settings) {
            for (const char* verbosity : {"--verbosity_level=0", "--verbosity_level=3"}) {
                std::vector<std::string> arguments = setting;
                arguments.push_back(verbosity);
                arguments.push_back(model + ".bip");
                runs.push_back({ORVANTH4BIP_PATH, "orvanth4bip", arguments, report_models_dir});
            }
        }
    }
    const auto outcomes = run_all(runs);
    const auto figures = [](const std::string& out) {
        const std::string masked = checker_runs::mask_times(out);
        const std::string::size_type from = masked.find("Analysis result: ");
        return from == std::string::npos ? masked : masked.substr(from);
    };
    for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
        SCOPED_TRACE(checker_runs::command_line(runs[i]));
        ASSERT_EQ(outcomes[i].status, outcomes[i + 1].status);
        EXPECT_NE(outcomes[i].out.find("Number of coverage checks"), std::string::npos);
        EXPECT_EQ(figures(outcomes[i].out), figures(outcomes[i + 1].out));
    }
}

// A run that ends "Unknown." at a limit of the solver's arithmetic says why at the default
// verbosity, ends with status 0 and prints no counterexample; each abstraction engine, with and
// without the reductions.
TEST(Reports, UnknownVerdictsGiveTheirReason) {
    std::vector<checker_runs::Run> runs;
    for (const Checker& program : checkers) {
        for (const std::string model : {"nonlinear", "nonlinear_guard_atoms"}) {
            for (const std::string abstraction : {"AllSmt", "Cartesian", "Hybrid"}) {
                for (const bool reduced : {false, true}) {
                    std::vector<std::string> words = {"--abstraction_type=" + abstraction};
                    if (reduced) {
                        words.push_back("--enable_POR");
                        words.push_back("--enable_sleep_set");
                    }
                    words.push_back(model + ".bip");
                    runs.push_back({program.path, program.name, words, report_models_dir});
                }
            }
        }
    }
    const auto outcomes = run_all(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(checker_runs::command_line(runs[i]));
        const std::string& out = outcomes[i].out;
        EXPECT_EQ(outcomes[i].status, 0);
        EXPECT_EQ(outcomes[i].err, "");
        ASSERT_NE(out.find("Status : Unknown."), std::string::npos) << out;
        EXPECT_EQ(out.find("Counter-example path"), std::string::npos) << out;
        const bool reason =
            out.find("LazyAbs: The solver decides neither") != std::string::npos ||
            out.find("LazyAbs: A solver check on the way was undecided") != std::string::npos ||
            out.find("LazyAbs: No predicate refutes the spurious counter example") !=
                std::string::npos;
        EXPECT_TRUE(reason) << out;
        EXPECT_EQ(out.find("Please report"), std::string::npos) << out;
    }
}

// The tree's figures agree with each other and with its drawing; the dumps are named after the
// model path's last component and written into the working directory.
TEST(Reports, TreeFiguresAndDumpFiles) {
    ScratchDirectory scratch;
    std::vector<checker_runs::Run> runs;
    std::vector<std::string> directories;
    for (const Checker& program : checkers) {
        for (const std::string model : {"handshake_safe.bip", "counters_unsafe.bip"}) {
            const std::string directory = scratch.path() + "/" + program.name + "_" + model;
            fs::create_directory(directory);
            directories.push_back(directory);
            runs.push_back({program.path,
                            program.name,
                            {"--dump_cfa", "--dump_art", "--dump_precision", "--enable_POR",
                             report_models_dir + "/" + model},
                            directory});
        }
    }
    const auto outcomes = run_all(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(checker_runs::command_line(runs[i]));
        const std::string& out = outcomes[i].out;
        ASSERT_EQ(outcomes[i].status, 0) << outcomes[i].err;
        const std::string model = runs[i].arguments.back().substr(report_models_dir.size() + 1);
        EXPECT_NE(out.find("Main: Dump CFA into file " + model + ".dot.\n"), std::string::npos);
        EXPECT_NE(out.find("Main: Dump precision into file " + model + ".prec.\n"),
                  std::string::npos);
        const unsigned long size = std::stoul(checker_runs::figure(out, "ART size"));
        const unsigned long created =
            std::stoul(checker_runs::figure(out, "Total number of nodes being created"));
        const unsigned long removed =
            std::stoul(checker_runs::figure(out, "Total number of nodes being remvoed"));
        EXPECT_EQ(size, created - removed);

        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(directories[i])) {
            files.push_back(entry.path().filename().string());
        }
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files,
                  (std::vector<std::string>{model + ".dot", model + ".prec", model + "_ART.dot"}));
        const std::string art = read_text_file(directories[i] + "/" + model + "_ART.dot");
        EXPECT_EQ(art.rfind("digraph ART { \n", 0), 0u) << art.substr(0, 40);
        EXPECT_EQ(count_of(art, "[ shape=circle"), size);
        if (runs[i].name == "tarnwick2") {
            EXPECT_EQ(checker_runs::figure(out, "  Number of global transfers"),
                      checker_runs::figure(out, "  Number of transfers"));
        }
    }
}

// One component walking a chain of `length` places by internal transitions; the target place is
// never entered. Every step of the search goes one place further: the tree is a path.
std::string chain_model(int length) {
    std::string places = "s0";
    std::string steps;
    for (int i = 1; i <= length; ++i) {
        places += ", s" + std::to_string(i);
        steps += "    internal from s" + std::to_string(i - 1) + " to s" + std::to_string(i) + "\n";
    }
    return "package Chain\n"
           "  port type S()\n"
           "  atom type A()\n"
           "    export port S p()\n"
           "    place " +
           places +
           ", goal\n"
           "    initial to s0\n" +
           steps +
           "    on p from goal to goal\n"
           "  end\n"
           "  connector type Solo(S p)\n"
           "    define p\n"
           "  end\n"
           "  compound type Top()\n"
           "    component A a()\n"
           "    connector Solo k(a.p)\n"
           "  end\n"
           "end\n"
           "BIPTARGET (a.goal)\n";
}

// A tree thousands of nodes deep, on a stack that holds a walk over it by recursion a few
// hundred nodes deep only: both programs end with their report and status 0, also when they
// draw the tree, and the drawing holds every node and edge.
TEST(Reports, DeepTreesOnASmallStack) {
    ScratchDirectory scratch;
    const std::string model = "chain.bip";
    std::ofstream(scratch.path() + "/" + model) << chain_model(3000);
    std::vector<checker_runs::Run> runs;
    for (const Checker& program : checkers) {
        for (const bool draw : {false, true}) {
            const std::string directory =
                scratch.path() + "/" + program.name + (draw ? "_drawn" : "");
            fs::create_directory(directory);
            std::vector<std::string> arguments = {"--verbosity_level=-2", "../" + model};
            if (draw) {
                arguments.insert(arguments.begin(), "--dump_art");
            }
            runs.push_back({program.path, program.name, arguments, directory, 256});
        }
    }
    const auto outcomes = run_all(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(checker_runs::command_line(runs[i]));
        const std::string& out = outcomes[i].out;
        ASSERT_EQ(outcomes[i].status, 0) << outcomes[i].err;
        EXPECT_EQ(checker_runs::verdict(out), "Safe.");
        const unsigned long size = std::stoul(checker_runs::figure(out, "ART size"));
        EXPECT_GT(size, 3000u);
        if (runs[i].arguments.front() != "--dump_art") {
            continue;
        }
        const std::string art = read_text_file(runs[i].directory + "/" + model + "_ART.dot");
        EXPECT_EQ(count_of(art, "[ shape=circle"), size);
        EXPECT_EQ(count_of(art, " [ label="), size - 1);
    }
}

// The CFA drawing is the automata before the wait transformation, as the drawing program gives
// them (each in a fresh process, so the ids agree).
TEST(Reports, CfaDrawingOfBothPrograms) {
    ScratchDirectory scratch;
    const std::string model = TARNWICK_TEST_DATA "/src/cfa/sync.bip";
    const auto drawing = test_support::run_program(CFA_DUMP_PATH, "cfa_dump", {model});
    ASSERT_EQ(drawing.status, 0);
    std::vector<checker_runs::Run> runs;
    for (const Checker& program : checkers) {
        fs::create_directory(scratch.path() + "/" + program.name);
        runs.push_back({program.path,
                        program.name,
                        {"--dump_cfa", model},
                        scratch.path() + "/" + program.name});
    }
    const auto outcomes = run_all(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].name);
        EXPECT_EQ(outcomes[i].status, 0) << outcomes[i].err;
        EXPECT_EQ(read_text_file(runs[i].directory + "/sync.bip.dot"), drawing.out);
    }
}

const std::vector<std::string> dump_suffixes = {".dot", "_ART.dot", ".prec"};

// A run of the program in `directory` that dumps the automata, the tree and the precision of the
// unsafe model.
checker_runs::Run dumping_run(const Checker& program, const std::string& directory) {
    return {program.path,
            program.name,
            {"--dump_cfa", "--dump_art", "--dump_precision",
             report_models_dir + "/handshake_unsafe.bip"},
            directory};
}

// The warnings of a dumping run whose three files could not be opened.
std::string left_out_warnings() {
    std::string warnings;
    for (const std::string& dump : dump_suffixes) {
        warnings += "Main: Warning: file handshake_unsafe.bip" + dump +
                    " could not be opened for writing; its dump is left out.\n";
    }
    return warnings;
}

// A dump file that cannot be opened is left out with a warning; the verdict and the status
// stay those of the run.
TEST(Reports, UnwritableDumpFilesAreLeftOutWithAWarning) {
    ScratchDirectory scratch;
    std::vector<checker_runs::Run> runs;
    for (const Checker& program : checkers) {
        const std::string directory = scratch.path() + "/" + program.name;
        for (const std::string& blocked : dump_suffixes) {
            fs::create_directories(directory + "/handshake_unsafe.bip" + blocked);
        }
        runs.push_back(dumping_run(program, directory));
    }
    const auto outcomes = run_all(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].name);
        EXPECT_EQ(outcomes[i].status, 0);
        EXPECT_EQ(checker_runs::verdict(outcomes[i].out), "Not safe.");
        EXPECT_EQ(outcomes[i].err, left_out_warnings());
    }
}

// A symbolic link planted under a dump's name is never followed: its target stays as it was or
// absent, and the dump is left out with the warning. A new dump is its owner's only.
TEST(Reports, DumpFilesFollowNoLinkAndAreOwnerOnly) {
    ScratchDirectory scratch;
    std::vector<checker_runs::Run> runs;
    for (const Checker& program : checkers) {
        for (const bool planted : {true, false}) {
            const std::string directory =
                scratch.path() + "/" + program.name + (planted ? "_links" : "_fresh");
            fs::create_directories(directory);
            for (const std::string& dump : planted ? dump_suffixes : std::vector<std::string>{}) {
                // The tree's link dangles: following it would create its target.
                const std::string target = directory + "/target" + dump;
                if (dump != "_ART.dot") {
                    std::ofstream(target) << "kept\n";
                }
                fs::create_symlink(target, directory + "/handshake_unsafe.bip" + dump);
            }
            runs.push_back(dumping_run(program, directory));
        }
    }
    const auto outcomes = run_all(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].directory);
        EXPECT_EQ(outcomes[i].status, 0) << outcomes[i].err;
        EXPECT_EQ(checker_runs::verdict(outcomes[i].out), "Not safe.");
        const bool planted = i % 2 == 0;
        for (const std::string& dump : dump_suffixes) {
            const std::string file = runs[i].directory + "/handshake_unsafe.bip" + dump;
            if (planted) {
                const std::string target = runs[i].directory + "/target" + dump;
                EXPECT_EQ(fs::exists(target), dump != "_ART.dot") << target;
                if (dump != "_ART.dot") {
                    EXPECT_EQ(read_text_file(target), "kept\n");
                }
            } else {
                struct stat info {};
                ASSERT_EQ(stat(file.c_str(), &info), 0) << file;
                EXPECT_EQ(info.st_mode & 0777u, 0600u) << file;
                EXPECT_GT(info.st_size, 0) << file;
            }
        }
        EXPECT_EQ(outcomes[i].err, planted ? left_out_warnings() : "");
    }
}

// Runs the program in `directory` with every file it writes limited to `limit` bytes, a write
// beyond it failing (not ending the program); standard output and error go through pipes, which
// the limit leaves alone. Both must fit in a pipe's buffer, as they do here.
checker_runs::Outcome run_with_file_size_limit(const checker_runs::Run& run, rlim_t limit) {
    int out[2];
    int err[2];
    checker_runs::Outcome outcome;
    if (pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "no pipe";
        return outcome;
    }
    std::vector<std::string> words = run.arguments;
    words.insert(words.begin(), run.name);
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit size_limit = {limit, limit};
        signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &size_limit) != 0 || chdir(run.directory.c_str()) != 0 ||
            dup2(out[1], STDOUT_FILENO) < 0 || dup2(err[1], STDERR_FILENO) < 0) {
            _exit(127);
        }
        execv(run.program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.out = test_support::read_descriptor(out[0]);
    outcome.err = test_support::read_descriptor(err[0]);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    return outcome;
}

// A dump file that takes only part of its text (the file-size limit stands for a full disk)
// gives a warning that says why; the verdict and the status stay those of the run.
TEST(Reports, DumpFilesThatCannotBeWrittenGiveAWarning) {
    ScratchDirectory scratch;
    for (const Checker& program : checkers) {
        SCOPED_TRACE(program.name);
        const std::string directory = scratch.path() + "/" + program.name;
        fs::create_directories(directory);
        const checker_runs::Outcome outcome =
            run_with_file_size_limit(dumping_run(program, directory), 16);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(checker_runs::verdict(outcome.out), "Not safe.");
        std::string warnings;
        for (const std::string& dump : dump_suffixes) {
            warnings += "Main: Warning: file handshake_unsafe.bip" + dump +
                        " could not be written (File too large); its dump is incomplete.\n";
            EXPECT_EQ(fs::file_size(directory + "/handshake_unsafe.bip" + dump), 16u) << dump;
        }
        EXPECT_EQ(outcome.err, warnings);
    }
}

// A model part without a translation into the logic ends the run with its message and status
// 255, whatever the options and before the search.
TEST(Reports, ModelErrorsEndTheRunWithStatus255) {
    // Run beside the model, whose path the message names.
    std::vector<checker_runs::Run> runs;
    for (const Checker& program : checkers) {
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, {"--enable_POR", "--enable_sleep_set"}}) {
            std::vector<std::string> arguments = options;
            arguments.push_back("literal_guard.bip");
            runs.push_back({program.path, program.name, arguments, golden_dir});
        }
    }
    const auto outcomes = run_all(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(checker_runs::command_line(runs[i]));
        EXPECT_EQ(outcomes[i].status, 255);
        EXPECT_EQ(outcomes[i].err, read_text_file(golden_dir + "/literal_guard.err"));
        EXPECT_EQ(checker_runs::verdict(outcomes[i].out), "");
    }
}

} // namespace
