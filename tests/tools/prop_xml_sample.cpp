// Prints the XML property list of a model with properties of every kind, a name holding XML's
// special characters and every status, for a test that parses the result:
//
//   prop_xml_sample
//
// Status 0 after printing, 255 when the model is refused.
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/compile_instantiation.h"
#include "core/parser/parser.h"
#include "core/prop/PropDb.h"
#include "core/utils/output_stream.h"
#include "core/utils/stream_mgr.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The text is parsed from a temporary file, its properties get statuses by hand instead of by
// verification, and the list is printed as XML. Besides the name a<b&c, formulas such as x < 3 & x
// > 0 also hold characters XML must escape. The CTLSPEC of cell belongs to the instance m of main.
const char* const model = "MODULE cell(c)\n"
                          "VAR v : boolean;\n"
                          "ASSIGN next(v) := c;\n"
                          "CTLSPEC AG (v -> EX TRUE)\n"
                          "MODULE main\n"
                          "VAR x : 0..3; b : boolean; m : cell(b);\n"
                          "ASSIGN init(x) := 0; next(x) := (x + 1) mod 4;\n"
                          "CTLSPEC NAME \"a<b&c\" := EF x = 3\n"
                          "COMPUTE MIN [ x = 0 , x = 3 ]\n"
                          "LTLSPEC NAME toggles := G F b\n"
                          "PSLSPEC always (b -> next! !b);\n"
                          "PSLSPEC {b ; b} |-> {x = 1};\n"
                          "INVARSPEC x < 3 & x > 0\n";

int print_list(BrannocEnv_ptr env) {
    // A writable array, since mkstemp replaces the X's in place with the name it chose.
    char path[] = "/tmp/prop_xml_sample_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) {
        return 255;
    }
    std::string text = model;
    // A short write counts as a failure, so a cut model is never parsed.
    bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    close(fd);
    int read = written ? Parser_ReadSMVFromFile(env, path) : 1;
    // Removed before the results are checked, so that the refusal below leaves no file behind.
    unlink(path);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    // Set only after parsing, so parse errors still reach the previous error stream.
    StreamMgr_set_error_stream(streams, std::fopen("/dev/null", "w"));
    if (read != 0 || CompileFlatten_flatten_smv(env, true, false) != 0) {
        return 255;
    }
    auto db = (PropDb_ptr)BrannocEnv_get_value(env, ENV_PROP_DB);
    // Every status and a trace number, as verification leaves them.
    const Prop_Status statuses[] = {Prop_True, Prop_False, Prop_Number, Prop_Unchecked,
                                    Prop_NoStatus};
    for (int i = 0; i < PropDb_get_size(db); ++i) {
        Prop_ptr prop = PropDb_get_prop_at_index(db, i);
        // The statuses repeat after five properties: index 6 gives 6 % 5 = 1, so Prop_False with
        // trace number 6.
        Prop_set_status(prop, statuses[i % 5]);
        if (statuses[i % 5] == Prop_False) {
            Prop_set_trace(prop, i);
        }
    }
    OStream_ptr out = OStream_create(stdout);
    // Chosen before the header, as header, entries and footer together form one XML document.
    PropDb_set_print_fmt(db, PROPDB_PRINT_FMT_XML);
    PropDb_print_list_header(db, out);
    PropDb_print_all(db, out);
    PropDb_print_list_footer(db, out);
    OStream_flush(out);
    OStream_destroy_safe(out);
    return 0;
}

} // namespace

int main() {
    BrannocCore_init_data();
    BrannocEnv_ptr env = BrannocEnv_create();
    BrannocCore_init(env, nullptr, 0);
    // The result is held so that the environment is shut down after a refusal too.
    int result = print_list(env);
    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
    return result;
}
