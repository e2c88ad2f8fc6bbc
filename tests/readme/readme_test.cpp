// The README, checked against the programs of this tree. The commands of a fenced console
// session run one after the other in one shell, as a reader would run them (a variable set by
// one is seen by the next), in a scratch directory that sees the checkout, with "./run.sh" and
// the build/release paths of the programs mapped to the programs built here. A command must end
// with status 0 (a session that shows another status echoes it) and print, standard output and
// error together, what the README shows below it: a line "..." stands for any number of lines,
// and "..." within a line for any text. The commands leave nothing in the checkout. The example
// files the README shows must be the files it names, and the only commands outside the sessions
// are the two set-up commands that open it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/read_descriptor.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string source_dir = TARNWICK_SOURCE_DIR;

struct Block {
    std::string info; // the word after the opening fence
    std::vector<std::string> lines;
    int first_line; // the README line of the opening fence
};

std::string without_trailing_blanks(const std::string& line) {
    const std::string::size_type end = line.find_last_not_of(" \t\r");
    return end == std::string::npos ? "" : line.substr(0, end + 1);
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(without_trailing_blanks(line));
    }
    return lines;
}

std::vector<Block> fenced_blocks(const std::vector<std::string>& readme) {
    std::vector<Block> blocks;
    Block* open = nullptr;
    for (std::size_t i = 0; i < readme.size(); ++i) {
        const std::string& line = readme[i];
        if (line.rfind("```", 0) == 0) {
            if (open == nullptr) {
                blocks.push_back({line.substr(3), {}, static_cast<int>(i + 1)});
                open = &blocks.back();
            } else {
                open = nullptr;
            }
        } else if (open != nullptr) {
            open->lines.push_back(line);
        }
    }
    EXPECT_EQ(open, nullptr) << "a fence is not closed";
    return blocks;
}

// "..." within a pattern stands for any text.
bool line_matches(const std::string& pattern, const std::string& line) {
    std::vector<std::string> parts;
    std::string::size_type from = 0;
    for (std::string::size_type at; (at = pattern.find("...", from)) != std::string::npos;
         from = at + 3) {
        parts.push_back(pattern.substr(from, at - from));
    }
    parts.push_back(pattern.substr(from));
    if (parts.size() == 1) {
        return pattern == line;
    }
    if (line.rfind(parts.front(), 0) != 0) {
        return false;
    }
    std::string::size_type at = parts.front().size();
    for (std::size_t k = 1; k + 1 < parts.size(); ++k) {
        at = line.find(parts[k], at);
        if (at == std::string::npos) {
            return false;
        }
        at += parts[k].size();
    }
    const std::string& last = parts.back();
    return line.size() >= at + last.size() &&
           line.compare(line.size() - last.size(), last.size(), last) == 0;
}

// The whole output against the whole pattern; a pattern line "..." takes any number of lines.
// Empty lines at the end of either count for nothing.
bool output_matches(std::vector<std::string> pattern, std::vector<std::string> out) {
    for (std::vector<std::string>* lines : {&pattern, &out}) {
        while (!lines->empty() && lines->back().empty()) {
            lines->pop_back();
        }
    }
    // matches[i][j]: pattern lines from i on match output lines from j on.
    std::vector<std::vector<char>> matches(pattern.size() + 1,
                                           std::vector<char>(out.size() + 1, 0));
    matches[pattern.size()][out.size()] = 1;
    for (std::size_t i = pattern.size(); i-- > 0;) {
        for (std::size_t j = out.size() + 1; j-- > 0;) {
            if (pattern[i] == "...") {
                matches[i][j] = matches[i + 1][j] || (j < out.size() && matches[i][j + 1]);
            } else {
                matches[i][j] =
                    j < out.size() && line_matches(pattern[i], out[j]) && matches[i + 1][j + 1];
            }
        }
    }
    return matches[0][0] != 0;
}

// The command as it runs here: the README's program paths become this tree's programs.
std::string mapped(std::string command) {
    const std::vector<std::pair<std::string, std::string>> programs = {
        {"\"$OLDPWD\"/run.sh", ORVANTH4BIP_PATH},
        {"./run.sh", ORVANTH4BIP_PATH},
        {"build/release/src/orvanth4bip", ORVANTH4BIP_PATH},
        {"build/release/src/tarnwick2", TARNWICK2_PATH},
        {"build/release/tools/brannoc", BRANNOC_PATH},
        {"build/release/tools/zentrov_smt2", ZENTROV_SMT2_PATH},
        {"build/release/tools/zentrov_dimacs", ZENTROV_DIMACS_PATH},
    };
    for (const auto& [written, built] : programs) {
        for (std::string::size_type at = 0; (at = command.find(written, at)) != std::string::npos;
             at += built.size()) {
            command.replace(at, written.size(), built);
        }
    }
    return command;
}

struct ShellRun {
    int status;
    std::string out;
};

// The script through the shell in `directory`, standard output and error into one file.
ShellRun run_in_shell(const std::string& command, const std::string& directory) {
    char name[] = "/tmp/tarnwick_readme_out_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    unlink(name);
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit cpu = {120, 120};
        setrlimit(RLIMIT_CPU, &cpu);
        const int input = open("/dev/null", O_RDONLY);
        if (chdir(directory.c_str()) != 0 || input < 0 || dup2(input, STDIN_FILENO) < 0 ||
            dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0) {
            _exit(127);
        }
        setenv("LC_ALL", "C", 1);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status),
            test_support::read_descriptor(fd)};
}

// A directory that sees every entry of the checkout but the build trees, so that what the
// commands write stays out of the checkout; removed with what they wrote.
class ScratchCheckout {
public:
    ScratchCheckout() {
        char name[] = "/tmp/tarnwick_readme_XXXXXX";
        path_ = mkdtemp(name);
        for (const fs::directory_entry& entry : fs::directory_iterator(source_dir)) {
            const std::string file = entry.path().filename().string();
            if (file != "build" && file != ".git") {
                fs::create_symlink(entry.path(), path_ + "/" + file);
            }
        }
    }
    ~ScratchCheckout() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

const std::vector<std::string> readme_lines =
    split_lines(test_support::read_text_file(source_dir + "/README.md"));

// The model, script and problem blocks of a document: the first line of each names its file
// under examples/, which must hold exactly the block.
void expect_example_files(const std::string& document, const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
        SCOPED_TRACE(document + ":" + std::to_string(block.first_line));
        if (block.info == "console") {
            continue;
        }
        // A model, script or problem: its first line names its file under examples/.
        ASSERT_TRUE(block.info == "bip" || block.info == "smv" || block.info == "smt2")
            << "a block the check does not know: " << block.info;
        ASSERT_FALSE(block.lines.empty());
        const std::string::size_type at = block.lines.front().find("examples/");
        ASSERT_NE(at, std::string::npos) << block.lines.front();
        const std::string file =
            block.lines.front().substr(at, block.lines.front().find_first_of(": ", at) - at);
        EXPECT_EQ(joined(block.lines), test_support::read_text_file(source_dir + "/" + file))
            << file;
    }
}

TEST(Readme, OpensWithTheSetUpCommandsAndShowsTheExampleFiles) {
    const std::vector<Block> blocks = fenced_blocks(readme_lines);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.front().info, "");
    EXPECT_EQ(blocks.front().lines, (std::vector<std::string>{"./run.sh MODEL.bip", "./test.sh"}));
    expect_example_files("README.md", std::vector<Block>(blocks.begin() + 1, blocks.end()));
}

// The language reference shows its examples as the files hold them.
TEST(Readme, TheLanguageReferenceShowsTheExampleFiles) {
    const std::vector<Block> blocks =
        fenced_blocks(split_lines(test_support::read_text_file(source_dir + "/docs/checker.md")));
    EXPECT_GE(std::count_if(blocks.begin(), blocks.end(),
                            [](const Block& block) { return block.info == "bip"; }),
              4);
    expect_example_files("docs/checker.md", blocks);
}

struct Command {
    std::string text;
    std::vector<std::string> shown;
    int line; // in the README
};

// What one command of a session printed and its status.
struct CommandRun {
    std::string out;
    int status = -1;
};

// The commands of one session run in one shell; each one's output is framed by marker lines
// (a line break first, as a command's output need not end with one), its status written after.
std::vector<CommandRun> run_session(const std::vector<Command>& commands,
                                    const std::string& directory) {
    const std::string marker = "\x1e-readme-";
    std::string script;
    for (const Command& command : commands) {
        script += mapped(command.text) + "\nprintf '\\n" + marker + "%d\\n' $?\n";
    }
    const std::string out = run_in_shell(script, directory).out;
    std::vector<CommandRun> runs;
    std::string::size_type from = 0;
    for (std::string::size_type at; (at = out.find("\n" + marker, from)) != std::string::npos;) {
        const std::string::size_type status = at + 1 + marker.size();
        const std::string::size_type end = out.find('\n', status);
        runs.push_back(
            {out.substr(from, at - from), std::atoi(out.substr(status, end - status).c_str())});
        from = end == std::string::npos ? out.size() : end + 1;
    }
    return runs;
}

TEST(Readme, EveryCommandPrintsWhatItShows) {
    ScratchCheckout scratch;
    int commands = 0;
    for (const Block& block : fenced_blocks(readme_lines)) {
        if (block.info != "console") {
            continue;
        }
        std::vector<Command> session;
        for (std::size_t i = 0; i < block.lines.size();) {
            const int line = block.first_line + 1 + static_cast<int>(i);
            ASSERT_EQ(block.lines[i].rfind("$ ", 0), 0u)
                << "README.md:" << line << ": a session starts with a command";
            Command command{block.lines[i].substr(2), {}, line};
            for (++i; i < block.lines.size() && block.lines[i].rfind("$ ", 0) != 0; ++i) {
                command.shown.push_back(block.lines[i]);
            }
            session.push_back(command);
        }
        const std::vector<CommandRun> runs = run_session(session, scratch.path());
        ASSERT_EQ(runs.size(), session.size()) << "README.md:" << block.first_line;
        for (std::size_t k = 0; k < session.size(); ++k) {
            SCOPED_TRACE("README.md:" + std::to_string(session[k].line) + ": " + session[k].text);
            ++commands;
            EXPECT_EQ(runs[k].status, 0) << runs[k].out;
            EXPECT_TRUE(output_matches(session[k].shown, split_lines(runs[k].out)))
                << "shown:\n"
                << joined(session[k].shown) << "printed:\n"
                << runs[k].out;
        }
    }
    EXPECT_GT(commands, 0);
    // The scratch directory holds links to the checkout's entries: a file the commands wrote
    // beside them would have been written in the checkout by a reader.
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.path())) {
        if (!fs::is_symlink(entry.symlink_status())) {
            left.push_back(entry.path().filename().string());
        }
    }
    EXPECT_EQ(left, std::vector<std::string>{}) << "the README's commands leave files behind";
}

// The matcher itself, on the cases the README relies on.
TEST(Readme, ShownOutputMatchesAsDocumented) {
    const std::vector<std::string> out = {"Status : Not safe.", "ART size : 12", "", "end"};
    EXPECT_TRUE(output_matches({"Status : Not safe.", "ART size : 12", "", "end"}, out));
    EXPECT_TRUE(output_matches({"Status : ...", "...", "end"}, out));
    EXPECT_TRUE(output_matches({"...", "Status : Not safe.", "...", "end", "..."}, out));
    EXPECT_FALSE(output_matches({"Status : Safe.", "..."}, out));
    EXPECT_FALSE(output_matches({"Status : Not safe.", "ART size : 12"}, out));
    EXPECT_FALSE(output_matches({"...", "ART size : 13", "..."}, out));
    EXPECT_TRUE(line_matches("Analysis time: ...", "Analysis time: 0.0123"));
    EXPECT_TRUE(line_matches("a...b...c", "a-b-b-c"));
    EXPECT_FALSE(line_matches("a...b...c", "a-c-b"));
    EXPECT_FALSE(line_matches("ab...ba", "aba"));
    EXPECT_TRUE(output_matches({"end", ""}, {"end", "", ""}));
    EXPECT_FALSE(output_matches({"", "end"}, {"end"}));
}

} // namespace
