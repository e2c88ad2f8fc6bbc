// History substitution, the prompt, reading a command line and opening files by name.

#include "core/cmd/cmd.h"
#include "core/cmd/cmd_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/opt/opts_handler.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/utils.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The results of the last substitution and the last word selection.
std::string substitution_result;
std::string word_result;

StreamMgr_ptr streams(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

bool is_separator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == ';';
}

char history_char(BrannocEnv_ptr env) {
    char hc = '%';
    if (BrannocEnv_has_value(env, CMD_HISTORY_CHAR)) {
        hc = (char)(intptr_t)BrannocEnv_get_value(env, CMD_HISTORY_CHAR);
    }
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    if (OptsHandler_is_option_registered(opts, "history_char")) {
        const char* value = OptsHandler_get_string_option_value(opts, "history_char");
        if (value != nullptr && value[0] != '\0') {
            hc = value[0];
            BrannocEnv_set_value(env, CMD_HISTORY_CHAR, (void*)(intptr_t)hc);
        }
    }
    return hc;
}

// Reads decimal digits at p: whether there were any; the value stops at INT_MAX.
bool read_number(const char*& p, int& value) {
    value = 0;
    bool any = false;
    while (std::isdigit((unsigned char)*p)) {
        int digit = *p - '0';
        value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
        any = true;
        ++p;
    }
    return any;
}

} // namespace

array_t* cmd_history(BrannocEnv_ptr env) {
    return (array_t*)BrannocEnv_get_value(env, CMD_HISTORY);
}

const char* getarg(const char* line, int selector) {
    std::vector<size_t> starts;
    std::vector<size_t> ends;
    size_t length = std::strlen(line);
    for (size_t i = 0; i < length;) {
        while (i < length && is_separator(line[i])) {
            ++i;
        }
        if (i == length) {
            break;
        }
        starts.push_back(i);
        while (i < length && !is_separator(line[i])) {
            ++i;
        }
        ends.push_back(i);
    }
    size_t count = starts.size();
    if (selector >= 0) {
        if ((size_t)selector >= count) {
            return nullptr;
        }
        word_result.assign(line + starts[selector], ends[selector] - starts[selector]);
        return word_result.c_str();
    }
    if (selector == -1) {
        if (count == 0) {
            return nullptr;
        }
        word_result.assign(line + starts[count - 1]);
        return word_result.c_str();
    }
    if (selector == -2 && count >= 2) {
        word_result.assign(line + starts[1]);
        return word_result.c_str();
    }
    return nullptr;
}

const char* CmdHistorySubstitution(BrannocEnv_ptr env, const char* line, int* changed) {
    char hc = history_char(env);
    *changed = 0;
    while (*line != '\0' && std::isspace((unsigned char)*line)) {
        ++line;
    }
    if (*line == '\0') {
        return line;
    }
    array_t* history = cmd_history(env);
    int n = array_n(history);
    std::string last = n > 0 ? array_fetch(char*, history, n - 1) : "";
    StreamMgr_ptr errors = streams(env);

    if (*line == '^') {
        const char* old = line + 1;
        const char* second = std::strchr(old, '^');
        std::string old_text = second != nullptr ? std::string(old, second) : "";
        size_t at = second != nullptr ? last.find(old_text) : std::string::npos;
        if (at == std::string::npos) {
            StreamMgr_print_error(errors, "Modifier failed\n");
            return nullptr;
        }
        substitution_result =
            last.substr(0, at) + std::string(second + 1) + last.substr(at + old_text.size());
        *changed = 1;
        return substitution_result.c_str();
    }

    std::string out;
    bool escaped = false;
    for (const char* p = line; *p != '\0';) {
        if (*p == '\\' && p[1] == hc) {
            out += hc;
            p += 2;
            escaped = true;
            continue;
        }
        if (*p != hc) {
            out += *p++;
            continue;
        }
        if (n == 0) {
            StreamMgr_print_error(errors, "Event %d not found\n", 0);
            return nullptr;
        }
        const char* s = p + 1;
        if (*s == hc) {
            out += last;
            p = s + 1;
        } else if (*s == '$' || *s == '*') {
            const char* words = getarg(last.c_str(), *s == '$' ? -1 : -2);
            if (words == nullptr) {
                StreamMgr_print_error(errors, "Bad %c arg selector\n", hc);
                return nullptr;
            }
            out += words;
            p = s + 1;
        } else if (*s == ':') {
            p = s + 1;
            int d = 0;
            read_number(p, d);
            const char* word = getarg(last.c_str(), d);
            if (word == nullptr) {
                StreamMgr_print_error(errors, "Bad %c arg selector\n", hc);
                return nullptr;
            }
            out += word;
        } else if (*s == '-') {
            p = s + 1;
            int d = 0;
            if (!read_number(p, d)) {
                StreamMgr_print_error(errors, "Event %d not found\n", n + 1);
                return nullptr;
            }
            if (d == 0 || d > n) {
                StreamMgr_print_error(errors, "Event %d not found\n", n - d + 1);
                return nullptr;
            }
            out += array_fetch(char*, history, n - d);
        } else if (std::isdigit((unsigned char)*s)) {
            p = s;
            int d = 0;
            read_number(p, d);
            if (d == 0 || d > n) {
                StreamMgr_print_error(errors, "Event %d not found\n", d);
                return nullptr;
            }
            out += array_fetch(char*, history, d - 1);
        } else {
            p = s;
            while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != ';') {
                ++p;
            }
            std::string prefix(s, p);
            const char* found = nullptr;
            for (int i = n - 1; i >= 0 && found == nullptr; --i) {
                const char* entry = array_fetch(char*, history, i);
                if (std::strncmp(entry, prefix.c_str(), prefix.size()) == 0) {
                    found = entry;
                }
            }
            if (found == nullptr) {
                StreamMgr_print_error(errors, "Event not found: %s\n", prefix.c_str());
                return nullptr;
            }
            out += found;
        }
        *changed = 1;
    }
    if (*changed != 0 || escaped) {
        substitution_result = out;
        return substitution_result.c_str();
    }
    return line;
}

void print_prompt(BrannocEnv_ptr env, const char* prompt) {
    if (prompt == nullptr) {
        return;
    }
    StreamMgr_ptr s = streams(env);
    std::fflush(StreamMgr_get_error_stream(s));
    std::fflush(StreamMgr_get_output_stream(s));
    char hc = history_char(env);
    for (const char* p = prompt; *p != '\0'; ++p) {
        if (*p == hc) {
            std::string number = std::to_string(array_n(cmd_history(env)) + 1);
            ssize_t written = write(1, number.data(), number.size());
            (void)written;
        } else {
            ssize_t written = write(1, p, 1);
            (void)written;
        }
    }
    std::fflush(StreamMgr_get_output_stream(s));
}

char* CmdFgetsFilec(BrannocEnv_ptr env, char* buffer, int size, FILE* stream, const char* prompt) {
    print_prompt(env, prompt);
    if (std::fgets(buffer, size, stream) == nullptr) {
        return nullptr;
    }
    if (stream == stdin && isatty(fileno(stdin))) {
        size_t length = std::strlen(buffer);
        if (length > 0 && buffer[length - 1] == '\n') {
            buffer[length - 1] = '\0';
        }
    }
    return buffer;
}

FILE* Cmd_FileOpen(BrannocEnv_ptr env, const char* name, const char* mode, char** used,
                   bool silent) {
    char* real_name = nullptr;
    FILE* file = nullptr;
    if (std::strcmp(name, "-") == 0) {
        if (std::strcmp(mode, "w") == 0) {
            real_name = util_strsav("stdout");
            file = stdout;
        } else {
            real_name = util_strsav("stdin");
            file = stdin;
        }
    } else {
        auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
        if (std::strcmp(mode, "r") == 0 && OptsHandler_is_option_registered(opts, "open_path")) {
            const char* path = OptsHandler_get_string_option_value(opts, "open_path");
            if (path != nullptr) {
                char* library = CInit_BrannocObtainLibrary();
                std::string dirs = std::string(path) + ":" + library;
                MMfree(library);
                size_t start = 0;
                while (real_name == nullptr && start <= dirs.size()) {
                    size_t end = dirs.find(':', start);
                    if (end == std::string::npos) {
                        end = dirs.size();
                    }
                    std::string dir = dirs.substr(start, end - start);
                    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
                    if (name[0] == '/') {
                        candidate = name;
                    }
                    if (access(candidate.c_str(), R_OK) == 0) {
                        real_name = util_strsav(candidate.c_str());
                    }
                    start = end + 1;
                }
            }
        }
        if (real_name == nullptr) {
            real_name = Utils_util_tilde_expand(name);
        }
        file =
            mode[0] == 'r' ? std::fopen(real_name, mode) : Utils_open_for_writing(real_name, mode);
        if (file == nullptr && !silent) {
            std::perror(real_name);
        }
    }
    if (used != nullptr) {
        *used = real_name;
    } else {
        MMfree(real_name);
    }
    return file;
}
