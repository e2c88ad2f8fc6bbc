/*
 * Reads one input in an environment created and destroyed within the call, so no declaration or
 * error carries over to the next input.
 */
#include "tests/addons/zentrov/enc/fuzz/zent_reader_fuzz_target.h"

#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "addons/src/addons/zentrov/enc/zent_zentrov_reader.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text ends at its first NUL, as the reader's callers pass it.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    zent_config config = zent_create_config();
    zent_env env = zent_create_env(config);
    zent_type boolean = zent_get_bool_type(env);
    zent_type rational = zent_get_rational_type(env);
    // The last name contains a space, so the input has to quote it.
    for (const char* name : {"a", "b", "c", "\"a b\""}) {
        zent_declare_variable(env, name, boolean);
    }
    for (const char* name : {"x", "y"}) {
        zent_declare_variable(env, name, rational);
    }
    zent_type args[] = {rational, rational};
    zent_declare_uif(env, "f", boolean, 2, args);
    zent_term term = zent_zentrov_read(env, text.c_str());
    if (ZENT_ERROR_TERM(term)) {
        const char* message = zent_last_error_message(env);
        // A rejected input is a normal outcome, but it must come with a message. Aborting makes a
        // missing one visible as a crash, since the return value is always 0.
        if (message == nullptr || message[0] == '\0') {
            abort();
        }
    }
    zent_destroy_env(env);
    zent_destroy_config(config);
    return 0;
}
