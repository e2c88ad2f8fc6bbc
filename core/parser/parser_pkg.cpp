// The model parser package's start-up and shut-down. The SMV parser is not built yet: until it
// is, it registers no option and keeps no syntax errors.

#include "core/parser/parser_pkg.h"

void Parser_Init(BrannocEnv_ptr env) {
    (void)env;
}

void Parser_Quit(BrannocEnv_ptr env) {
    (void)env;
}
