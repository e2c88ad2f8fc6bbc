// The preprocessor pipeline of model files. Each stage is started directly, without a shell: its
// command text is split at blanks and the file it reads (or "-" for the standard input) is one
// more argument, so no file name is ever interpreted. Every stage but the last writes into a
// temporary file made by mkstemp; the scanner reads the last stage's output through a pipe.

#include "core/parser/parser_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/parser/parser.h"
#include "core/parser/smv_parser.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/utils.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* const TEMP_FILE_TEMPLATE = "BrannocXXXXXX";

// One started stage: its process and the read end of its output pipe.
struct Stage {
    pid_t pid = -1;
    int output = -1;
};

struct Pipeline {
    // The file the next stage reads: the model, the last temporary file, or null for the
    // standard input.
    char* tmpfname1 = nullptr;
    // The temporary file being written.
    char* tmpfname2 = nullptr;
    // Whether tmpfname1 is a temporary file of an earlier stage (and not the model itself).
    bool tmpfname1_is_temporary = false;
    // The last stage, whose output the scanner reads.
    Stage last;
    FILE* output = nullptr;
    std::string command_line;
};

Pipeline pipeline;

ErrorMgr_ptr error_manager(BrannocEnv_ptr env) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
}

OptsHandler_ptr options(BrannocEnv_ptr env) {
    return (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
}

void log_above(BrannocEnv_ptr env, int level, const char* format, const char* text) {
    if (opt_verbose_level_gt(options(env), level)) {
        Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER), format, text);
    }
}

std::vector<std::string> split_at_blanks(const char* text) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
            if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        } else {
            word.push_back(*p);
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// Starts the command with its standard output into a pipe; false when it cannot be started.
bool start_stage(const std::vector<std::string>& arguments, Stage* stage) {
    if (arguments.empty()) {
        return false;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = -1;
    int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (result != 0) {
        close(fds[0]);
        return false;
    }
    stage->pid = pid;
    stage->output = fds[0];
    return true;
}

// True when the stage ended with status 0.
bool wait_stage(Stage* stage) {
    if (stage->pid < 0) {
        return true;
    }
    int status = 0;
    pid_t result;
    do {
        result = waitpid(stage->pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    stage->pid = -1;
    return result >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Closes the stage's output (a stage still writing then ends) and waits for it.
bool finish_stage(Stage* stage) {
    if (stage->output >= 0) {
        close(stage->output);
        stage->output = -1;
    }
    return wait_stage(stage);
}

bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= (size_t)written;
    }
    return true;
}

// Copies the stage's whole output into the file, byte for byte.
bool copy_output(int from, int to) {
    char block[8192];
    for (;;) {
        ssize_t count = read(from, block, sizeof block);
        if (count == 0) {
            return true;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (!write_all(to, block, (size_t)count)) {
            return false;
        }
    }
}

bool is_readable(const char* name) {
    FILE* file = std::fopen(name, "r");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

void forget_names(void) {
    MMfree(pipeline.tmpfname1);
    MMfree(pipeline.tmpfname2);
    pipeline.tmpfname1 = nullptr;
    pipeline.tmpfname2 = nullptr;
    pipeline.tmpfname1_is_temporary = false;
}

// Undoes a pipeline that cannot go on: stages are waited for and temporary files deleted.
void abandon(Stage* stage) {
    if (stage != nullptr) {
        finish_stage(stage);
    }
    if (pipeline.output != nullptr) {
        std::fclose(pipeline.output);
        pipeline.output = nullptr;
        pipeline.last.output = -1;
    }
    finish_stage(&pipeline.last);
    if (pipeline.tmpfname2 != nullptr) {
        std::remove(pipeline.tmpfname2);
    }
    if (pipeline.tmpfname1_is_temporary && pipeline.tmpfname1 != nullptr) {
        std::remove(pipeline.tmpfname1);
    }
    forget_names();
}

// The file a stage reads as one more argument, and the command line as messages show it.
std::vector<std::string> stage_arguments(const char* command, std::string* command_line) {
    std::vector<std::string> arguments = split_at_blanks(command);
    const char* input = pipeline.tmpfname1 != nullptr ? pipeline.tmpfname1 : "-";
    arguments.push_back(input);
    *command_line = std::string(command) + " " + input;
    return arguments;
}

const char* preprocessor_command(BrannocEnv_ptr env, const char* name) {
    const char* command = ENTRY_POINT(EntryPoints_cinit(), get_preprocessor_call)(env, name);
    if (command == nullptr) {
        abandon(nullptr);
        ErrorMgr_error_unknown_preprocessor(error_manager(env), name);
    }
    return command;
}

void check_input_readable(BrannocEnv_ptr env) {
    if (pipeline.tmpfname1 != nullptr && !is_readable(pipeline.tmpfname1)) {
        std::string name = pipeline.tmpfname1;
        abandon(nullptr);
        ErrorMgr_rpterr(error_manager(env), "cannot open input file %s", name.c_str());
    }
}

// A stage whose output goes to a new temporary file, which the next stage reads.
void run_intermediate_stage(BrannocEnv_ptr env, const std::string& name,
                            const std::string& directory) {
    ErrorMgr_ptr errors = error_manager(env);
    check_input_readable(env);
    log_above(env, 1, "Calling %s preprocessor\n", name.c_str());
    const char* command = preprocessor_command(env, name.c_str());
    std::string command_line;
    std::vector<std::string> arguments = stage_arguments(command, &command_line);
    brannoc_yylineno = 1;
    log_above(env, 2, "\nInvoking the command: '%s'...\n", command_line.c_str());

    Stage stage;
    if (!start_stage(arguments, &stage)) {
        abandon(nullptr);
        ErrorMgr_rpterr(errors, "error executing command \"%s\"", command_line.c_str());
    }
    pipeline.tmpfname2 = Utils_get_temp_filename_in_dir(directory.c_str(), TEMP_FILE_TEMPLATE);
    if (pipeline.tmpfname2 == nullptr) {
        std::string previous = pipeline.tmpfname1 != nullptr ? pipeline.tmpfname1 : "";
        abandon(&stage);
        ErrorMgr_rpterr(errors,
                        "Unable to generate unique temporary file. (Previously generated "
                        "temporary file: %s)\n",
                        previous.c_str());
    }
    // The file made by mkstemp is written in place, never created again by its name.
    int file = open(pipeline.tmpfname2, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    bool written = file >= 0 && copy_output(stage.output, file);
    if (file >= 0 && close(file) != 0) {
        written = false;
    }
    if (!written) {
        std::string temporary = pipeline.tmpfname2;
        abandon(&stage);
        ErrorMgr_rpterr(errors, "cannot open input file %s", temporary.c_str());
    }
    if (!finish_stage(&stage)) {
        abandon(nullptr);
        ErrorMgr_rpterr(errors, "error executing command \"%s\"", command_line.c_str());
    }
    if (pipeline.tmpfname1_is_temporary && Utils_file_exists(pipeline.tmpfname1) &&
        std::remove(pipeline.tmpfname1) != 0) {
        std::string previous = pipeline.tmpfname1;
        abandon(nullptr);
        ErrorMgr_rpterr(errors, "error deleting temporary file \"%s\"", previous.c_str());
    }
    MMfree(pipeline.tmpfname1);
    pipeline.tmpfname1 = pipeline.tmpfname2;
    pipeline.tmpfname2 = nullptr;
    pipeline.tmpfname1_is_temporary = true;
}

void run_last_stage(BrannocEnv_ptr env, const std::string& name) {
    const char* command = preprocessor_command(env, name.c_str());
    check_input_readable(env);
    std::vector<std::string> arguments = stage_arguments(command, &pipeline.command_line);
    log_above(env, 1, "Calling %s preprocessor\n", name.c_str());
    log_above(env, 2, "\nInvoking the command: '%s'...\n", pipeline.command_line.c_str());
    if (!start_stage(arguments, &pipeline.last)) {
        abandon(nullptr);
        ErrorMgr_rpterr(error_manager(env), "error executing command \"%s\"",
                        pipeline.command_line.c_str());
    }
    pipeline.output = fdopen(pipeline.last.output, "r");
    if (pipeline.output == nullptr) {
        abandon(nullptr);
        ErrorMgr_rpterr(error_manager(env), "error executing command \"%s\"",
                        pipeline.command_line.c_str());
    }
    // Lines count from the first line of the output unless the preprocessor writes markers.
    brannoc_yylineno = 1;
    parser_install_stream(pipeline.output);
}

} // namespace

bool parser_has_preprocessors(BrannocEnv_ptr env) {
    return !split_at_blanks(get_pp_list(options(env))).empty();
}

void parser_open_input_pp(BrannocEnv_ptr env, const char* filename) {
    abandon(nullptr);
    std::vector<std::string> names = split_at_blanks(get_pp_list(options(env)));
    if (names.empty()) {
        ErrorMgr_internal_error(error_manager(env), "parser_open_input_pp: no preprocessor");
    }
    std::string directory;
    if (filename != nullptr) {
        pipeline.tmpfname1 = util_strsav(filename);
        const char* slash = std::strrchr(filename, '/');
        if (slash != nullptr) {
            directory.assign(filename, (size_t)(slash - filename + 1));
        }
    }
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        run_intermediate_stage(env, names[i], directory);
    }
    run_last_stage(env, names.back());
}

void parser_close_input_pp(BrannocEnv_ptr env, bool check_stage) {
    parser_remove_stream();
    if (pipeline.output != nullptr) {
        std::fclose(pipeline.output);
        pipeline.output = nullptr;
        pipeline.last.output = -1;
    }
    bool stage_succeeded = finish_stage(&pipeline.last);
    std::string command_line = pipeline.command_line;
    if (pipeline.tmpfname1_is_temporary && pipeline.tmpfname1 != nullptr &&
        Utils_file_exists(pipeline.tmpfname1) && std::remove(pipeline.tmpfname1) != 0) {
        std::string temporary = pipeline.tmpfname1;
        forget_names();
        ErrorMgr_rpterr(error_manager(env), "error deleting file \"%s\"", temporary.c_str());
    }
    forget_names();
    if (check_stage && !stage_succeeded) {
        ErrorMgr_rpterr(error_manager(env), "error executing command \"%s\"", command_line.c_str());
    }
}
