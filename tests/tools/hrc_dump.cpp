// Reads a model, flattens it and prints its module hierarchy.
//   hrc_dump debug|smv|xml SUFFIX(0|1) INDENT(0|1) MODEL [lax]
// Exit status: the dump's result; 2 when the model cannot be read or flattened.

#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/compile_instantiation.h"
#include "core/hrc/hrc_pkg.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"
#include "core/utils/stream_mgr.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 5 || argc > 6 || (argc == 6 && std::strcmp(argv[5], "lax") != 0)) {
        std::fprintf(stderr, "usage: %s debug|smv|xml SUFFIX INDENT MODEL [lax]\n", argv[0]);
        return 2;
    }
    HrcDumpFormat format = Hrc_dump_format_str_to_enum(argv[1]);
    BrannocCore_init_data();
    BrannocEnv_ptr env = BrannocEnv_create();
    BrannocCore_init(env, nullptr, 0);
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    // The library's messages go to the error stream, the dump alone to the output.
    StreamMgr_set_output_stream((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER),
                                stderr);
    if (argc == 6) {
        OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, true);
    }
    int status = 2;
    if (Parser_ReadSMVFromFile(env, argv[4]) == 0 && CompileFlatten_flatten_smv(env, false, false) == 0) {
        status = Hrc_dump_model(env, format, stdout, argv[2][0] == '1', argv[3][0] == '1');
    }
    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
    return status;
}
