/*
 * Runs one fuzz input through the abstraction-problem parser and returns 0 whether or not the text
 * parses. The entry function builds the environment on first use, arms an error handler and passes
 * the text to the runner, which takes the string or the file path. The environment pointer is the
 * only state kept between inputs.
 */
#include "tests/addons/qe/parser/fuzz/aprob_fuzz_target.h"

#include "addons/src/addons/qe/parser/parser_aprob.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

BrannocEnv_ptr aprob_env = nullptr;

void aprob_set_up() {
    if (aprob_env != nullptr) {
        return;
    }
    BrannocCore_init_data();
    aprob_env = BrannocEnv_create();
    BrannocCore_init(aprob_env, nullptr, 0);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(aprob_env, ENV_STREAM_MANAGER);
    StreamMgr_set_error_stream(streams, std::fopen("/dev/null", "w"));
    StreamMgr_set_output_stream(streams, std::fopen("/dev/null", "w"));
    std::atexit(aprob_fuzz_teardown);
}

void aprob_run(bool from_file, const std::string& text) {
    node_ptr problem = nullptr;
    if (!from_file) {
        // The string reader takes C strings: the text ends at its first NUL byte.
        ParserAProb_parse_from_string(aprob_env, &problem, text.substr(0, text.find('\0')).c_str());
        return;
    }
    FILE* file = std::tmpfile();
    if (file == nullptr) {
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), file) == text.size()) {
        std::rewind(file);
        try {
            ParserAprob_parse_from_file(aprob_env, &problem, file);
        } catch (...) {
            // A library error leaves the parser as an exception, so the temporary file is closed
            // here before the exception goes on to the handler in the entry function.
            std::fclose(file);
            throw;
        }
    }
    std::fclose(file);
}

} // namespace

void aprob_fuzz_teardown(void) {
    // Set-up registers this function with atexit whenever it builds an environment, so after an
    // explicit teardown the call at exit finds null and returns.
    if (aprob_env == nullptr) {
        return;
    }
    BrannocCore_quit(aprob_env);
    BrannocEnv_destroy(aprob_env);
    aprob_env = nullptr;
}

int aprob_fuzz_one_input(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    aprob_set_up();
    std::string text((const char*)data + 1, size - 1);
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(aprob_env, ENV_ERROR_MANAGER);
    ErrorMgr_new_long_jmp(errors);
    try {
        aprob_run((data[0] & 1) == 0, text);
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
    }
    return 0;
}

#ifdef APROB_FUZZ_LIBFUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return aprob_fuzz_one_input(data, size);
}
#endif
