// The model-checking library's own command-line tool: reads an SMV model and checks its
// properties in batch mode.
//   brannoc [options]* [input_file]        (brannoc -h lists the options)
// Exit status: 0 after the run, 2 after the usage, 255 when the command line was refused, 1 when
// the model or a step of the run failed.
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"

int main(int argc, const char** argv) {
    BrannocEnv_ptr env = BrannocEnv_create();
    BrannocCore_init_data();
    BrannocCore_init(env, nullptr, 0);
    BrannocCore_init_cmd_options(env);
    int status = 0;
    BrannocCore_main(env, argc, argv, &status);
    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
    return status & 0xff;
}
