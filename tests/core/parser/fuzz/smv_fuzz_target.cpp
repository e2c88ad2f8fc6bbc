/*
 * Runs one fuzz input through a reader of the model parser, under option settings taken from the
 * same input. The entry point makes sure the environment exists, sets the options, resets the line
 * counter, installs an error handler and only then dispatches. The environment outlives the input,
 * so whatever an input could change and a later one depend on is set again on each call. Teardown
 * nulls the pointer, which makes a second teardown do nothing and the next input start afresh.
 */
#include "tests/core/parser/fuzz/smv_fuzz_target.h"

#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"
#include "core/parser/parser_ord.h"
#include "core/parser/smv_parser.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"
#include "tests/support/fuzz_input_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The order fixes which low bits reach which reader, so moving an entry changes what existing
// inputs exercise.
enum Reader {
    MODEL_FILE,
    COMMAND_FILE,
    LTL_FILE,
    SIMPLE_STRING,
    NEXT_STRING,
    TYPE_STRING,
    IDENTIFIER_STRING,
    COMMAND_STRING,
    ORDER_STRING,
    READER_COUNT,
};

BrannocEnv_ptr env = nullptr;
test_support::FuzzInputFile input_file("smv_fuzz");

OptsHandler_ptr options() {
    return (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
}

void set_up() {
    if (env != nullptr) {
        return;
    }
    BrannocCore_init_data();
    env = BrannocEnv_create();
    BrannocCore_init(env, nullptr, 0);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    StreamMgr_set_error_stream(streams, std::fopen("/dev/null", "w"));
    StreamMgr_set_output_stream(streams, std::fopen("/dev/null", "w"));
    static bool teardown_registered = false;
    if (!teardown_registered) {
        std::atexit(smv_fuzz_teardown);
        teardown_registered = true;
    }
}

bool write_input(const std::string& text) {
    return input_file.write(text);
}

void run(Reader reader, const std::string& text) {
    // The string readers take C strings: the text ends at its first NUL byte.
    std::string c_text = text.substr(0, text.find('\0'));
    node_ptr tree = nullptr;
    switch (reader) {
    case MODEL_FILE:
        if (write_input(text)) {
            Parser_ReadSMVFromFile(env, input_file.path());
        }
        break;
    case COMMAND_FILE:
        if (write_input(text)) {
            Parser_ReadCmdFromFile(env, input_file.path(), &tree);
        }
        break;
    case LTL_FILE:
        if (write_input(text)) {
            Parser_ReadLtlExprFromFile(env, input_file.path());
        }
        break;
    case SIMPLE_STRING:
        Parser_ReadSimpExprFromString(env, c_text.c_str(), &tree);
        break;
    case NEXT_STRING:
        Parser_ReadNextExprFromString(env, c_text.c_str(), &tree);
        break;
    case TYPE_STRING:
        Parser_ReadTypeFromString(env, c_text.c_str(), &tree);
        break;
    case IDENTIFIER_STRING:
        Parser_ReadIdentifierExprFromString(env, c_text.c_str(), &tree);
        break;
    case COMMAND_STRING: {
        // The text sits in slot 1 behind a null slot 0, and the count of 2 includes both.
        const char* words[] = {nullptr, c_text.c_str()};
        Parser_ReadCmdFromString(env, 2, words, "", "\n", &tree);
        break;
    }
    case ORDER_STRING: {
        ParserOrd_ptr parser = ParserOrd_create(env);
        // The order parser belongs to this case, so an error has to destroy it on the way out. The
        // rethrow lets the caller's handler still see the error.
        try {
            ParserOrd_parse_from_string(parser, c_text.c_str());
        } catch (...) {
            ParserOrd_destroy(parser);
            throw;
        }
        ParserOrd_destroy(parser);
        break;
    }
    case READER_COUNT:
        break;
    }
}

} // namespace

void smv_fuzz_teardown(void) {
    if (env == nullptr) {
        return;
    }
    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
    env = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    set_up();
    uint8_t control = data[0];
    std::string text((const char*)data + 1, size - 1);
    OptsHandler_ptr opts = options();
    // Each option is written both ways, on or off, because the environment still holds the
    // previous input's settings. Otherwise an input's result would depend on what ran before it.
    OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, (control & 0x10) != 0);
    (control & 0x20) != 0 ? set_batch(opts) : unset_batch(opts);
    (control & 0x40) != 0 ? set_backward_comp(opts) : unset_backward_comp(opts);
    brannoc_yylineno = 1;
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    ErrorMgr_new_long_jmp(errors);
    try {
        // Sixteen values fold onto nine readers, so 9 to 15 repeat readers 0 to 6. Control byte
        // 0x35 has low bits 5, TYPE_STRING, with 0x10 and 0x20 set and 0x40 clear: lax and batch
        // on, backward compatibility off.
        run((Reader)((control & 0x0f) % READER_COUNT), text);
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
    }
    return 0;
}
