/*
 * Supplies five complete model texts for tests that run over a table of models, and the function
 * that turns an entry into a test name. A parameterised suite can take its values from the
 * fixtures array and pass fixture_name as its name generator. Each text can go to FsmEnv::load as
 * it stands.
 */
#ifndef TESTS_CORE_FSM_FSM_FIXTURES_H
#define TESTS_CORE_FSM_FSM_FIXTURES_H

// Small models for the machines and the checks on them.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace fsm_test {

// The models differ in what they exercise. In the stepper, x = 7 has no successor: x + i + 1 is at
// least 8, outside 0..7, and the other alternative needs x < 7. That model also has no justice
// set, so every cycle in it is fair, while the counter has two sets that a fair cycle must both
// meet.
struct Fixture {
    // Free text with spaces. Names must still differ after fixture_name has changed them, since a
    // parameterised suite needs unique test names.
    const char* name;
    // Points to a string literal, so copies of a Fixture share the text and nobody frees it.
    const char* model;
};

// Booleans, enumerations and ranges, inputs, INVAR, case, arithmetic and comparisons, and zero to
// two justice sets; a few dozen states each.
inline const Fixture fixtures[] = {
    {"counter with modes", "MODULE main\n"
                           "VAR c : 0..5; m : {idle, run, done}; b : boolean;\n"
                           "IVAR go : boolean;\n"
                           "ASSIGN init(c) := 0; init(m) := idle;\n"
                           "  next(c) := case m = run & go : (c + 1) mod 6; TRUE : c; esac;\n"
                           "  next(m) := case m = idle & go : run; m = run & c = 5 : done;\n"
                           "                  m = done & go : idle; TRUE : m; esac;\n"
                           "TRANS next(b) = (b xor go)\n"
                           "INVAR !(m = done & c < 2)\n"
                           "JUSTICE m = run\n"
                           "JUSTICE b\n"},
    {"stepper with dead ends", "MODULE main\n"
                               "VAR x : 0..7; y : boolean;\n"
                               "IVAR i : 0..2;\n"
                               "INIT x < 2 & !y\n"
                               "INVAR x != 6\n"
                               "TRANS next(x) = x + i + 1 | (x > 4 & x < 7 & next(x) = 0 & i = 2)\n"
                               "TRANS next(y) = y\n"
                               "TRANS !(y & x = 3)\n"},
    {"two processes",
     "MODULE main\n"
     "VAR p : {n, t, c}; q : {n, t, c}; turn : boolean; broken : boolean;\n"
     "IVAR sel : boolean;\n"
     "DEFINE crit := p = c | q = c;\n"
     "ASSIGN init(p) := n; init(q) := n; init(broken) := FALSE;\n"
     "TRANS broken -> next(broken) & next(p) = p\n"
     "TRANS next(broken) & !broken -> p = n\n"
     "TRANS sel -> next(q) = q\n"
     "TRANS !sel -> next(p) = p\n"
     "TRANS next(p) != p -> ((p = n & next(p) = t) | (p = t & q != c & (turn | q = n)"
     " & next(p) = c) | (p = c & next(p) = n))\n"
     "TRANS next(q) != q -> ((q = n & next(q) = t) | (q = t & p != c & (!turn | p = n)"
     " & next(q) = c) | (q = c & next(q) = n))\n"
     "TRANS next(turn) = (p = c ? FALSE : (q = c ? TRUE : turn))\n"
     "JUSTICE p = c\n"},
    {"word register", "MODULE main\n"
                      "VAR w : unsigned word[3]; k : 1..3;\n"
                      "IVAR add : boolean;\n"
                      "INIT w = 0ud3_0\n"
                      "ASSIGN next(k) := case k < 3 : k + 1; TRUE : 1; esac;\n"
                      "TRANS next(w) = (w = 0ud3_5 ? w : (add ? w + 0ud3_1 : w))\n"
                      "INVAR w < 0ud3_7 | k = 3\n"
                      "JUSTICE w = 0ud3_2\n"
                      "JUSTICE k = 2\n"},
    // An input picks the one variable that moves; f is left free.
    {"scheduled counters", "MODULE main\n"
                           "VAR a : 0..2; b : 0..2; c : 0..2; f : boolean;\n"
                           "IVAR sel : 0..2;\n"
                           "ASSIGN init(a) := 0; init(b) := 0; init(c) := 1;\n"
                           "  next(a) := case sel = 0 : (a + 1) mod 3; TRUE : a; esac;\n"
                           "  next(b) := case sel = 1 & a = 0 : (b + 1) mod 3; TRUE : b; esac;\n"
                           "  next(c) := case sel = 2 & b != 1 : 0; sel = 2 : (c + 1) mod 3;\n"
                           "                  TRUE : c; esac;\n"
                           "JUSTICE c = 2\n"},
};

// The fixture's name as a test name.
inline std::string fixture_name(const ::testing::TestParamInfo<Fixture>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        // Test names allow no spaces, so "stepper with dead ends" becomes
        // "stepper_with_dead_ends". The cast matters because isalnum is undefined for negative
        // values other than EOF, and a plain char can be negative.
        c = std::isalnum((unsigned char)c) ? c : '_';
    }
    return name;
}

} // namespace fsm_test

#endif
