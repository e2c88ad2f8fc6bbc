// The encodings package's start-up and shut-down. The Boolean, BDD and Boolean-expression
// encoders are not built yet: until they are, no encoder is ever stored, and stopping the package
// has nothing to destroy.

#include "core/enc/enc_pkg.h"

void Enc_init_encodings(BrannocEnv_ptr env) {
    (void)env;
}

void Enc_quit_encodings(BrannocEnv_ptr env) {
    (void)env;
}
