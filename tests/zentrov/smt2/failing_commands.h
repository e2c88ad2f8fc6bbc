#ifndef TESTS_ZENTROV_SMT2_FAILING_COMMANDS_H
#define TESTS_ZENTROV_SMT2_FAILING_COMMANDS_H

// Commands the SMT-LIB 2 driver refuses, one per kind of failure, with the
// error message each gives. They fail after a set-logic, with i0 declared as
// an Int, p0 as a Bool and a1 defined, and no backtrack point open.

#include <string>

namespace smt2_testing {

struct FailingCommand {
    const char* kind;
    const char* command;
    // Without the " (line: N)" the reader adds to its own errors.
    const char* message;
};

inline const FailingCommand failing_commands[] = {
    {"declaration with a Bool argument", "(declare-fun h (Bool) Bool)",
     "Functions with Bool arguments not supported"},
    {"unknown symbol", "(assert (> undeclared 0))", "unknown symbol: undeclared"},
    {"three arguments to concat", "(assert (= i0 (concat i0 i0 i0)))",
     "ERROR: concat takes exactly 2 arguments (3 given)"},
    {"one argument to +", "(assert (> (+ i0) 0))", "ERROR: + takes at least 2 arguments (1 given)"},
    {"argument of another sort", "(assert (and i0 p0))",
     "type error. term i0 has type Int, but Bool was expected. (make_and)"},
    {"if-then-else condition of another sort", "(assert (= i0 (ite i0 1 2)))",
     "type error. term i0 has type Int, but Bool was expected. (make_term_ite)"},
    {"bit-vector sort with two indices", "(declare-fun b () (_ BitVec 8 8))",
     "Unknown indexed sort BitVec 8 8"},
    {"floating-point sort with one index", "(declare-fun h () (_ FloatingPoint 8))",
     "Unknown indexed sort FloatingPoint 8"},
    {"array sort over Bool", "(declare-fun m () (Array Bool Int))",
     "Arrays with Bool as argument are not supported"},
    {"unknown sort", "(declare-fun s () String)", "unknown sort: String"},
    {"second logic", "(set-logic QF_LRA)", "set-logic is invalid at this point"},
    {"push without a numeral", "(push)", "syntax error, unexpected ')', expecting NUMERAL"},
    {"pop without a backtrack point", "(pop 1)", "not enough backtrack points to pop"},
    {"numeral out of range", "(push 99999999999)", "numeral out of range: 99999999999"},
    {"quantifier", "(assert (forall ((z Int)) (> z i0)))", "unsupported command: forall"},
    {"name of another term", "(assert (! (not p0) :named a1))", "name `a1' already used"},
    {"name of a declared symbol", "(assert (! p0 :named p0))", "symbol `p0' already defined"},
    {"name that is a list", "(assert (! (> i0 0) :named (a b)))",
     "the value of :named is not a symbol: (a b)"},
    {"name that is a numeral", "(assert (! p0 :named 5))",
     "the value of :named is not a symbol: 5"},
    // Nothing but a command stands outside a command.
    {"symbol outside a command", "stray", "syntax error, unexpected SYMBOL, expecting '('"},
    {"numeral outside a command", "12", "syntax error, unexpected NUMERAL, expecting '('"},
    {"parenthesis outside a command", ")", "syntax error, unexpected ')', expecting '('"},
    {"string outside a command", "\"s\"", "syntax error, unexpected STRING, expecting '('"},
    {"keyword outside a command", ":k", "syntax error, unexpected KEYWORD, expecting '('"},
    {"command word outside a command", "check-sat",
     "syntax error, unexpected check-sat, expecting '('"},
};

// Commands only the driver refuses (the library readers refuse every push and every command
// they don't know; z3 carries these out).
inline const FailingCommand driver_failing_commands[] = {
    {"too many backtrack points", "(push 2147483647)", "more than 1000000 backtrack points"},
    {"reset", "(reset)", "reset is not supported"},
    // The library readers return an assertion of any sort; the solver refuses it.
    {"assertion of another sort", "(assert i0)",
     "type error. term i0 has type Int, but Bool was expected. (assert_formula)"},
    {"named assertion of another sort", "(assert (! i0 :named n9))",
     "type error. term i0 has type Int, but Bool was expected. (assert_formula)"},
    {"assumption of another sort", "(check-sat-assumptions (i0))",
     "assumptions can only be literals"},
    {"print-success with a numeral", "(set-option :print-success 7)",
     "the value of :print-success is true or false"},
    {"print-success with a string", "(set-option :print-success \"true\")",
     "the value of :print-success is true or false"},
    {"print-success with a symbol", "(set-option :print-success yes)",
     "the value of :print-success is true or false"},
    {"floating-point format too wide", "(assert (fp.isZero ((_ to_fp 8 2147483647) RNE 1.0)))",
     "floating-point format too wide: 8 exponent and 2147483646 significand bits"},
    // The library readers refuse these as unsupported commands.
    {"term where a command stands", "(< i0 0)", "syntax error, unknown command <"},
    {"unknown command", "(frobnicate 1 2)", "syntax error, unknown command frobnicate"},
};

// The message of an error line of the driver, without its line suffix.
inline std::string error_message(const std::string& line) {
    const std::string open = "(error \"";
    if (line.compare(0, open.size(), open) != 0 || line.size() < open.size() + 2) {
        return "";
    }
    std::string message = line.substr(open.size(), line.size() - open.size() - 2);
    const std::size_t suffix = message.rfind(" (line: ");
    if (suffix != std::string::npos && message.back() == ')') {
        message.erase(suffix);
    }
    return message;
}

} // namespace smt2_testing

#endif
