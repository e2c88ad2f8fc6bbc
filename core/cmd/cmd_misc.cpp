// The pager pipe, output files, the redirection of the library's output stream and the
// interpreter's signal handling.

#include "core/cmd/cmd.h"
#include "core/cmd/cmd_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/utils.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The pagers started, by the stream that feeds them.
std::map<FILE*, pid_t> pagers;

// Set by the user-signal-1 handler, served at the next command boundary.
volatile std::sig_atomic_t flush_requested = 0;

extern "C" void FlushBuffers(int signal) {
    (void)signal;
    // The handler does no more than set a flag, because flushing stdio streams is not allowed in
    // signal context; cmd_signal_boundary does the flush later.
    flush_requested = 1;
}

StreamMgr_ptr streams(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

// Starts the program of the words with its input from a new pipe; the writing end, or null.
FILE* spawn_reader(const std::vector<std::string>& words, pid_t* pid) {
    // The program is started without a shell, so quotes or wildcards in the words have no special
    // meaning. On success the caller owns the stream and the child: it closes the stream to end
    // the input, then waits for the pid.
    if (words.empty()) {
        return nullptr;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the reading end becomes standard input, then both original descriptors are
    // closed. A writing end left open there would keep the child from ever seeing the end of its
    // input.
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (const std::string& word : words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    int failed = posix_spawnp(pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the reading end; otherwise a write after the pager has quit would not
    // fail but fill the pipe and block.
    close(fds[0]);
    if (failed != 0) {
        close(fds[1]);
        return nullptr;
    }
    FILE* file = fdopen(fds[1], "w");
    if (file == nullptr) {
        // Closing the writing end gives the child the end of its input, so the wait can finish and
        // no zombie stays behind.
        close(fds[1]);
        int status = 0;
        waitpid(*pid, &status, 0);
    }
    return file;
}

} // namespace

FILE* CmdOpenPipe(BrannocEnv_ptr env) {
    const char* pager = std::getenv("PAGER");
    std::vector<std::string> words;
    // Words are split at whitespace: PAGER set to "less -R" gives less and -R. A value with no
    // words takes the failure path below.
    std::istringstream split(pager != nullptr ? pager : "more");
    for (std::string word; split >> word;) {
        words.push_back(word);
    }
    // A reader that goes away must not end the library with a broken pipe.
    std::signal(SIGPIPE, SIG_IGN);
    pid_t pid = 0;
    FILE* pipe = spawn_reader(words, &pid);
    if (pipe == nullptr) {
        if (pager != nullptr) {
            StreamMgr_print_error(streams(env), "Unable to open pipe with \"%s\".\n", pager);
        } else {
            StreamMgr_print_error(streams(env), "Unable to open pipe with \"more\".\n");
        }
        return nullptr;
    }
    pagers[pipe] = pid;
    return pipe;
}

void CmdClosePipe(FILE* pipe) {
    auto found = pagers.find(pipe);
    // The close comes before the wait: a pager reads until its input ends, so waiting first could
    // hang.
    std::fclose(pipe);
    if (found != pagers.end()) {
        int status = 0;
        // The user-signal-1 handler is installed without SA_RESTART, so that signal can interrupt
        // the wait, which is then repeated.
        while (waitpid(found->second, &status, 0) < 0 && errno == EINTR) {
        }
        pagers.erase(found);
    }
}

FILE* CmdOpenFile(BrannocEnv_ptr env, const char* name) {
    if (name == nullptr) {
        StreamMgr_print_error(streams(env), "CmdOpenFile: file name is NULL\n");
        return nullptr;
    }
    FILE* file = Utils_open_for_writing(name, "w");
    if (file == nullptr) {
        StreamMgr_print_error(streams(env), "Unable to open file \"%s\".\n", name);
    }
    return file;
}

void CmdCloseFile(FILE* file) {
    std::fflush(file);
    std::fclose(file);
}

int Cmd_Misc_open_pipe_or_file(BrannocEnv_ptr env, const char* name, FILE** stream) {
    *stream = name != nullptr ? CmdOpenFile(env, name) : CmdOpenPipe(env);
    if (*stream == nullptr) {
        return 0;
    }
    StreamMgr_set_output_stream(streams(env), *stream);
    return 5;
}

int Cmd_Misc_set_global_out_stream(BrannocEnv_ptr env, const char* name, FILE** previous) {
    // Opened before the current stream is detached, so a failure leaves the output where it was.
    FILE* stream = name != nullptr ? CmdOpenFile(env, name) : CmdOpenPipe(env);
    if (stream == nullptr) {
        *previous = nullptr;
        return 1;
    }
    *previous = StreamMgr_reset_output_stream(streams(env));
    StreamMgr_set_output_stream(streams(env), stream);
    return 0;
}

void Cmd_Misc_restore_global_out_stream(BrannocEnv_ptr env, bool to_file, FILE* previous) {
    FILE* stream = StreamMgr_reset_output_stream(streams(env));
    // The flag must match how the stream was opened: a pager closed as a file would not be waited
    // for.
    if (to_file) {
        CmdCloseFile(stream);
    } else {
        CmdClosePipe(stream);
    }
    StreamMgr_set_output_stream(streams(env), previous);
}

void cmd_install_signal_handlers(BrannocEnv_ptr env) {
    (void)env;
    struct sigaction action {};
    action.sa_handler = FlushBuffers;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
}

void cmd_signal_boundary(BrannocEnv_ptr env) {
    if (flush_requested != 0) {
        // Cleared before the flush, so a signal that arrives during it is kept for the next
        // boundary.
        flush_requested = 0;
        StreamMgr_flush_streams(streams(env));
    }
}
