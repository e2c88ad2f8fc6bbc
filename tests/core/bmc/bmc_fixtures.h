// The small models of the bounded-checking tests, with atoms for random formulas over them.

#ifndef TESTS_CORE_BMC_BMC_FIXTURES_H
#define TESTS_CORE_BMC_BMC_FIXTURES_H

#include <vector>

namespace bmc_test {

// An atom is text in the language of its own model and names that model's variables, so it can be
// read only while that model is loaded.
struct Fixture {
    const char* name;
    const char* model;
    std::vector<const char*> atoms;
};

// The second entry is the first machine with two JUSTICE constraints added. That changes which
// paths count as refuting: refutes_loop_free answers false as soon as a model has justice, which
// leaves only fair lassos.
inline const Fixture fixtures[] = {
    {"counter",
     "MODULE main\nVAR b : boolean; x : 0..3;\nIVAR i : boolean;\n"
     "ASSIGN init(x) := 0;\n  next(x) := case i : (x + 1) mod 4; TRUE : x; esac;\n"
     "  next(b) := case x = 3 : !b; TRUE : i; esac;\n",
     {"b", "x = 2", "i", "x < 2"}},
    {"counter with justice",
     "MODULE main\nVAR b : boolean; x : 0..3;\nIVAR i : boolean;\n"
     "ASSIGN init(x) := 0;\n  next(x) := case i : (x + 1) mod 4; TRUE : x; esac;\n"
     "  next(b) := case x = 3 : !b; TRUE : i; esac;\nJUSTICE x = 2\nJUSTICE !b\n",
     {"b", "x = 2", "i", "x < 2"}},
    {"lights",
     "MODULE main\nVAR e : {r, g, y, o}; c : boolean; d : boolean;\nIVAR i : boolean;\n"
     "ASSIGN init(e) := r; init(c) := FALSE;\n"
     "TRANS next(e) = case e = r : (i ? g : r); e = g : y; e = y : (c ? r : o); TRUE : r; esac\n"
     "TRANS next(c) = (c xor i)\nINVAR !(e = o & d)\n",
     {"c", "e = g", "d", "i", "e = r"}},
};

} // namespace bmc_test

#endif
