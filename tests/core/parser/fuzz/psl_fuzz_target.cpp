/*
 * Turns one byte string into one parse by a PSL reader. Each call builds the environment if there
 * is none, restarts the line counter, installs an error handler and hands the text to the chosen
 * reader. The resulting tree is not looked at: an input that parses and one that ends in a library
 * error both return 0. The environment pointer is the state that calls share, and null means that
 * the next input has to build it anew.
 */
#include "tests/core/parser/fuzz/psl_fuzz_target.h"

#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/parser/parser.h"
#include "core/parser/smv_parser.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"
#include "tests/support/fuzz_input_file.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// PSL_READER_COUNT has to stay last, since the selector byte is reduced modulo it: byte 7 gives 7
// % 3 = 1, PSL_FILE.
enum PslReader { PSL_WORDS, PSL_FILE, PSL_MODEL, PSL_READER_COUNT };

BrannocEnv_ptr psl_env = nullptr;
test_support::FuzzInputFile psl_input_file("psl_fuzz");

void psl_set_up() {
    if (psl_env != nullptr) {
        return;
    }
    BrannocCore_init_data();
    psl_env = BrannocEnv_create();
    BrannocCore_init(psl_env, nullptr, 0);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(psl_env, ENV_STREAM_MANAGER);
    StreamMgr_set_error_stream(streams, std::fopen("/dev/null", "w"));
    StreamMgr_set_output_stream(streams, std::fopen("/dev/null", "w"));
    // The flag outlives a teardown, so an environment built later does not register the exit
    // handler a second time.
    static bool teardown_registered = false;
    if (!teardown_registered) {
        std::atexit(psl_fuzz_teardown);
        teardown_registered = true;
    }
}

bool write_psl_input(const std::string& text) {
    return psl_input_file.write(text);
}

void psl_run(PslReader reader, const std::string& text) {
    node_ptr tree = nullptr;
    switch (reader) {
    case PSL_WORDS: {
        // The string reader takes C strings: the text ends at its first NUL byte.
        std::istringstream in(text.substr(0, text.find('\0')));
        std::vector<std::string> words;
        for (std::string word; in >> word;) {
            words.push_back(word);
        }
        // The pointers are taken in a second pass because growing the word list can move its
        // strings, which would leave earlier c_str() pointers dangling.
        std::vector<const char*> argv;
        for (const std::string& word : words) {
            argv.push_back(word.c_str());
        }
        Parser_read_psl_from_string(psl_env, (int)argv.size(), argv.data(), &tree);
        break;
    }
    case PSL_FILE:
        if (write_psl_input(text)) {
            Parser_read_psl_from_file(psl_env, psl_input_file.path(), &tree);
        }
        break;
    case PSL_MODEL:
        if (write_psl_input("MODULE main\nVAR a : boolean;\nPSLSPEC " + text +
                            "\nVAR b : boolean;\n")) {
            Parser_ReadSMVFromFile(psl_env, psl_input_file.path());
        }
        break;
    case PSL_READER_COUNT:
        break;
    }
}

} // namespace

void psl_fuzz_teardown(void) {
    if (psl_env == nullptr) {
        return;
    }
    BrannocCore_quit(psl_env);
    BrannocEnv_destroy(psl_env);
    psl_env = nullptr;
}

int psl_fuzz_one_input(const uint8_t* data, size_t size) {
    // An empty input has no selector byte, and size - 1 would wrap around.
    if (size == 0) {
        return 0;
    }
    psl_set_up();
    std::string text((const char*)data + 1, size - 1);
    brannoc_yylineno = 1;
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(psl_env, ENV_ERROR_MANAGER);
    ErrorMgr_new_long_jmp(errors);
    try {
        psl_run((PslReader)(data[0] % PSL_READER_COUNT), text);
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
    }
    return 0;
}

#ifdef PSL_FUZZ_LIBFUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return psl_fuzz_one_input(data, size);
}
#endif
