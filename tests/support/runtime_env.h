#ifndef TESTS_SUPPORT_RUNTIME_ENV_H
#define TESTS_SUPPORT_RUNTIME_ENV_H

// A library environment with the runtime packages started in their start-up order (streams,
// logger, strings, options, errors), and stand-ins for the start-up package's entry points.
// With captured streams, the output and error streams write to temporary files.

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "quarl/util.h"
#include "tests/support/captured_file.h"

#include <cstring>
#include <unistd.h>

namespace test_support {

inline const char* test_bug_report_message() {
    return "Please report bugs to <bugs@example.org>";
}

inline char* test_library_path() {
    return util_strsav("/opt/brannoc/share");
}

// "cpp" runs "cc", "m4" runs "m4"; other names are no preprocessor.
inline const char* test_preprocessor_filename(BrannocEnv_ptr, const char* name) {
    if (std::strcmp(name, "cpp") == 0) {
        return "cc";
    }
    if (std::strcmp(name, "m4") == 0) {
        return "m4";
    }
    return nullptr;
}

class RuntimeEnv {
public:
    explicit RuntimeEnv(bool capture_streams = true) : env_(BrannocEnv_create()) {
        CInitEntryPoints& cinit = EntryPoints_cinit();
        cinit.BrannocCore_get_bug_report_message = &test_bug_report_message;
        cinit.CInit_BrannocObtainLibrary = &test_library_path;
        cinit.get_preprocessor_filename = &test_preprocessor_filename;
        EntryPoints_set_yylineno(0);

        init_memory();
        Stream_init(env_);
        if (capture_streams) {
            StreamMgr_set_output_stream(streams(), out_.release());
            StreamMgr_set_error_stream(streams(), err_.release());
        }
        Logger_init(env_);
        init_string(env_);
        Opt_Pkg_init(env_);
        Error_init(env_);
    }
    ~RuntimeEnv() {
        Error_quit(env_);
        Opt_Pkg_deinit(env_);
        quit_string(env_);
        Logger_quit(env_);
        Stream_quit(env_);
        BrannocEnv_destroy(env_);
        EntryPoints_cinit() = CInitEntryPoints{};
        EntryPoints_set_yylineno(0);
    }
    RuntimeEnv(const RuntimeEnv&) = delete;
    RuntimeEnv& operator=(const RuntimeEnv&) = delete;

    BrannocEnv_ptr env() const { return env_; }
    StreamMgr_ptr streams() const {
        return (StreamMgr_ptr)BrannocEnv_get_value(env_, ENV_STREAM_MANAGER);
    }
    OptsHandler_ptr opts() const {
        return (OptsHandler_ptr)BrannocEnv_get_value(env_, ENV_OPTS_HANDLER);
    }
    ErrorMgr_ptr errmgr() const {
        return (ErrorMgr_ptr)BrannocEnv_get_value(env_, ENV_ERROR_MANAGER);
    }
    // What the captured error (or output) stream received since the last call.
    std::string take_error() { return take(StreamMgr_get_error_stream(streams())); }
    std::string take_output() { return take(StreamMgr_get_output_stream(streams())); }

private:
    static std::string take(FILE* file) {
        std::fflush(file);
        long end = std::ftell(file);
        std::rewind(file);
        std::string text((size_t)end, '\0');
        text.resize(std::fread(&text[0], 1, text.size(), file));
        std::rewind(file);
        // Truncate what was read, so that the next call sees only new text.
        if (ftruncate(fileno(file), 0) != 0) {
            text += "<truncate failed>";
        }
        return text;
    }

    CapturedFile out_;
    CapturedFile err_;
    BrannocEnv_ptr env_;
};

} // namespace test_support

#endif
