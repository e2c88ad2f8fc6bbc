// The command interpreter: registration, splitting of command lines, aliases, option references
// and dispatch.

#include "core/cmd/cmd.h"
#include "core/cmd/cmd_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/avl.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cctype>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

// The character that starts a shell escape.
char BrannocShellChar = '!';

namespace {

// Option references nest at most this deep.
const int kMaxInterpolationDepth = 20;

StreamMgr_ptr streams(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

OptsHandler_ptr options(BrannocEnv_ptr env) {
    return (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
}

avl_tree* command_table(BrannocEnv_ptr env) {
    return (avl_tree*)BrannocEnv_get_value(env, CMD_COMMAND_TABLE);
}

avl_tree* alias_table(BrannocEnv_ptr env) {
    return (avl_tree*)BrannocEnv_get_value(env, CMD_ALIAS_TABLE);
}

char** to_argv(const std::vector<std::string>& words) {
    auto argv = (char**)MMalloc(sizeof(char*) * (words.size() + 1));
    for (size_t i = 0; i < words.size(); ++i) {
        argv[i] = util_strsav(words[i].c_str());
    }
    argv[words.size()] = nullptr;
    return argv;
}

void append_words(std::vector<std::string>& words, int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        words.emplace_back(argv[i]);
    }
}

bool is_blank(char c) {
    return std::isspace((unsigned char)c) != 0;
}

// Whether the quote at text[at] of a word starting at start is an ordinary character: a single
// quote right after "f" that opens no span (as in f'1/2).
bool is_plain_quote(const char* start, const char* at, bool single_open) {
    return at != start && !single_open && at[-1] == 'f';
}

// Interrupt during a command: set by the handler, read when the command returns.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void sigterm(int signal) {
    (void)signal;
    // The disposition is back to the default, so a second interrupt ends the process.
    interrupted = 1;
}

void install_interrupt_handler() {
    struct sigaction action {};
    action.sa_handler = sigterm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
}

std::string interpolate(BrannocEnv_ptr env, const std::string& word, int depth) {
    OptsHandler_ptr opts = options(env);
    std::string out;
    size_t i = 0;
    while (i < word.size()) {
        if (word[i] != '$') {
            out += word[i++];
            continue;
        }
        size_t end = i + 1;
        while (end < word.size() && word[end] != ':' && word[end] != '/') {
            if (word[end] == '$') {
                StreamMgr_print_error(streams(env),
                                      "Cannot have nested $ signs, not found termination\n");
                return out + word.substr(i);
            }
            ++end;
        }
        std::string name = word.substr(i + 1, end - i - 1);
        if (name.empty()) {
            i = end;
            continue;
        }
        if (OptsHandler_is_option_registered(opts, name.c_str())) {
            char* text = OptsHandler_get_string_representation_option_value(opts, name.c_str());
            std::string value = text != nullptr ? text : "";
            MMfree(text);
            if (value.find('$') != std::string::npos) {
                if (depth >= kMaxInterpolationDepth) {
                    StreamMgr_print_error(streams(env), "option references nest too deeply: $%s\n",
                                          name.c_str());
                    out += word.substr(i, end - i);
                    i = end;
                    continue;
                }
                value = interpolate(env, value, depth + 1);
            }
            out += value;
        } else {
            out += word.substr(i, end - i);
        }
        i = end;
    }
    return out;
}

} // namespace

CmdCommand* CmdCommandCopy(const CmdCommand* command) {
    auto copy = (CmdCommand*)MMalloc(sizeof(CmdCommand));
    copy->name = util_strsav(command->name);
    copy->command_fp = command->command_fp;
    copy->changes_hmgr = command->changes_hmgr;
    copy->reentrant = command->reentrant;
    return copy;
}

void CmdCommandFree(void* command) {
    auto record = (CmdCommand*)command;
    MMfree(record->name);
    MMfree(record);
}

void CmdAliasFree(void* alias) {
    auto record = (CmdAliasDescr*)alias;
    CmdFreeArgv(record->argc, record->argv);
    MMfree(record->name);
    MMfree(record);
}

void CmdFreeArgv(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        MMfree(argv[i]);
    }
    MMfree(argv);
}

int Cmd_CommandAdd(BrannocEnv_ptr env, const char* name, PFI fn, int changes, bool reentrant) {
    avl_tree* table = command_table(env);
    void* key = (void*)name;
    void* value = nullptr;
    if (avl_delete(table, &key, &value)) {
        if (opt_verbose_level_gt(options(env), 1)) {
            auto logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
            Logger_log(logger, "warning: redefining '%s'\n", name);
        }
        CmdCommandFree(value);
    }
    auto command = (CmdCommand*)MMalloc(sizeof(CmdCommand));
    command->name = util_strsav(name);
    command->command_fp = fn;
    command->changes_hmgr = changes;
    command->reentrant = reentrant;
    avl_insert(table, command->name, command);
    return 0;
}

bool Cmd_CommandRemove(BrannocEnv_ptr env, const char* name) {
    void* key = (void*)name;
    void* value = nullptr;
    if (!avl_delete(command_table(env), &key, &value)) {
        return false;
    }
    CmdCommandFree(value);
    return true;
}

bool Cmd_CommandDefined(BrannocEnv_ptr env, const char* name) {
    return Cmd_CommandGet(env, name) != nullptr;
}

CmdCommand* Cmd_CommandGet(BrannocEnv_ptr env, const char* name) {
    void* value = nullptr;
    if (avl_lookup(command_table(env), name, &value)) {
        return (CmdCommand*)value;
    }
    return nullptr;
}

const char* split_line(BrannocEnv_ptr env, const char* text, int* argc, char*** argv) {
    std::vector<std::string> words;
    const char* p = text;
    for (;;) {
        while (*p != '\0' && is_blank(*p)) {
            ++p;
        }
        if (*p == '\0' || *p == ';' || *p == '#') {
            break;
        }
        const char* start = p;
        bool single_quote = false;
        bool double_quote = false;
        for (;; ++p) {
            char c = *p;
            if (c == '\0') {
                if (single_quote || double_quote) {
                    StreamMgr_print_error(streams(env), "ignoring unbalanced quote ...\n");
                }
                break;
            }
            if (c == '"' && !single_quote) {
                double_quote = !double_quote;
            } else if (c == '\'' && !double_quote) {
                if (!is_plain_quote(start, p, single_quote)) {
                    single_quote = !single_quote;
                }
            } else if (!single_quote && !double_quote && (is_blank(c) || c == ';' || c == '#')) {
                break;
            }
        }
        // The copy without its quoting, runs of blanks as one blank.
        std::string word;
        single_quote = false;
        double_quote = false;
        bool in_blanks = false;
        for (const char* q = start; q < p; ++q) {
            char c = *q;
            if (c == '\'' && !double_quote && !is_plain_quote(start, q, single_quote)) {
                single_quote = !single_quote;
                continue;
            }
            if (c == '"' && !single_quote) {
                double_quote = !double_quote;
                continue;
            }
            if (is_blank(c)) {
                if (!word.empty() && !in_blanks) {
                    word += ' ';
                }
                in_blanks = true;
                continue;
            }
            in_blanks = false;
            word += c;
        }
        words.push_back(word);
    }
    *argc = (int)words.size();
    *argv = to_argv(words);
    if (*p == ';') {
        return p + 1;
    }
    return p + std::strlen(p);
}

int apply_alias(BrannocEnv_ptr env, int* argc, char*** argv, int* loop) {
    if (*loop > 19) {
        StreamMgr_print_error(streams(env), "error -- alias loop\n");
        return 1;
    }
    for (;;) {
        if (*argc == 0) {
            return 0;
        }
        void* value = nullptr;
        if (!avl_lookup(alias_table(env), (*argv)[0], &value)) {
            return 0;
        }
        auto alias = (CmdAliasDescr*)value;
        bool same_first = alias->argc > 0 && std::strcmp(alias->argv[0], (*argv)[0]) == 0;
        std::vector<std::string> rest;
        append_words(rest, *argc - 1, *argv + 1);
        CmdFreeArgv(*argc, *argv);

        std::vector<std::string> expansion;
        bool substituted = false;
        auto hand_back = [&](const std::vector<std::string>& words) {
            *argc = (int)words.size();
            *argv = to_argv(words);
        };
        for (int i = 0; i < alias->argc; ++i) {
            int changed = 0;
            const char* line = CmdHistorySubstitution(env, alias->argv[i], &changed);
            if (line == nullptr) {
                hand_back(expansion);
                return 1;
            }
            substituted = substituted || changed != 0;
            std::string text = line;
            int count = 0;
            char** words = nullptr;
            const char* next = split_line(env, text.c_str(), &count, &words);
            while (*next != '\0') {
                int status = apply_alias(env, &count, &words, loop);
                if (status == 0) {
                    status = com_dispatch(env, count, words);
                }
                CmdFreeArgv(count, words);
                if (status != 0) {
                    hand_back(expansion);
                    return 1;
                }
                next = split_line(env, next, &count, &words);
            }
            append_words(expansion, count, words);
            CmdFreeArgv(count, words);
        }
        if (!substituted) {
            expansion.insert(expansion.end(), rest.begin(), rest.end());
        }
        hand_back(expansion);
        ++*loop;
        if (*loop > 19) {
            StreamMgr_print_error(streams(env), "error -- alias loop\n");
            return 1;
        }
        if (expansion.empty() || same_first) {
            return 0;
        }
    }
}

char* variableInterpolationRecur(BrannocEnv_ptr env, const char* word) {
    return util_strsav(interpolate(env, word, 0).c_str());
}

int com_dispatch(BrannocEnv_ptr env, int argc, char** argv) {
    if (argc == 0) {
        return 0;
    }
    cmd_signal_boundary(env);
    CmdCommand* command = Cmd_CommandGet(env, argv[0]);
    if (command == nullptr) {
        StreamMgr_print_error(streams(env), "unknown command '%s'\n", argv[0]);
        return 1;
    }
    OptsHandler_ptr opts = options(env);
    bool batch = opt_batch(opts);
    if (!batch) {
        interrupted = 0;
        install_interrupt_handler();
    }
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    int status = 0;
    ErrorMgr_new_long_jmp(errors);
    try {
        BrannocEnv_set_flag(env, CMD_REENTRANT_FLAG, command->reentrant);
        status = command->command_fp(env, argc, argv);
        BrannocEnv_set_flag(env, CMD_REENTRANT_FLAG, true);
        if (status == 0 && !BrannocEnv_get_flag(env, CMD_AUTOEXEC_FLAG) &&
            OptsHandler_is_option_registered(opts, "autoexec")) {
            char* line = OptsHandler_get_string_representation_option_value(opts, "autoexec");
            BrannocEnv_set_flag(env, CMD_AUTOEXEC_FLAG, true);
            status = Cmd_CommandExecute(env, line);
            BrannocEnv_set_flag(env, CMD_AUTOEXEC_FLAG, false);
            MMfree(line);
        }
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        BrannocEnv_set_flag(env, CMD_AUTOEXEC_FLAG, false);
        status = 1;
    }
    if (!batch) {
        std::signal(SIGINT, SIG_IGN);
        if (interrupted != 0) {
            interrupted = 0;
            StreamMgr_print_output(streams(env), "Interrupt\n");
            if (!command->reentrant) {
                StreamMgr_print_error(
                    streams(env),
                    "Warning: %s status may be not consistent. Use 'reset' command if needed.\n",
                    OptsHandler_get_string_option_value(opts, OPT_PROGRAM_NAME));
            }
            status = 1;
        }
    }
    BrannocEnv_set_flag(env, CMD_REENTRANT_FLAG, true);
    cmd_signal_boundary(env);
    return status;
}

int Cmd_CommandExecute(BrannocEnv_ptr env, const char* line) {
    OptsHandler_ptr opts = options(env);
    if (!opt_batch(opts)) {
        std::signal(SIGINT, SIG_IGN);
    }
    const char* p = line;
    for (;;) {
        while (*p != '\0' && is_blank(*p)) {
            ++p;
        }
        if (OptsHandler_is_option_registered(opts, "shell_char")) {
            const char* value = OptsHandler_get_string_option_value(opts, "shell_char");
            if (value != nullptr && value[0] != '\0') {
                BrannocShellChar = value[0];
            }
        }
        // Command lines come from files and options: no shell runs any of them.
        if (*p != '\0' && *p == BrannocShellChar) {
            StreamMgr_print_error(streams(env), "shell escape is not supported\n");
            return 1;
        }
        int argc = 0;
        char** argv = nullptr;
        const char* next = split_line(env, p, &argc, &argv);
        int loop = 0;
        int status = apply_alias(env, &argc, &argv, &loop);
        if (status != 0) {
            CmdFreeArgv(argc, argv);
            return status;
        }
        for (int i = 0; i < argc; ++i) {
            if (std::strchr(argv[i], '$') != nullptr) {
                char* expanded = variableInterpolationRecur(env, argv[i]);
                MMfree(argv[i]);
                argv[i] = expanded;
            }
        }
        status = com_dispatch(env, argc, argv);
        CmdFreeArgv(argc, argv);
        if (status != 0) {
            return status;
        }
        if (*next == '\0') {
            return 0;
        }
        p = next;
    }
}

int Cmd_SecureCommandExecute(BrannocEnv_ptr env, const char* line) {
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    int status = 1;
    ErrorMgr_new_long_jmp(errors);
    try {
        status = Cmd_CommandExecute(env, line);
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        status = 1;
    }
    return status;
}
