/*
 * Maps a broad set of type, term and declaration calls onto a smaller set of solver operations.
 * Operators outside that set are rewritten through negation, swapped operands or multiplication,
 * and their predicates answer 0. Texts from the solver are copied into C++ strings and freed at
 * once, then parsed, rearranged or returned as fresh copies. Further helpers convert numerals
 * between notations and print terms as formulas. Apart from the tracing file name, no state is
 * kept here between calls.
 */
#include "addons/src/addons/zentrov/enc/zent_compat.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/word_number.h"

#include <gmp.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Holds the caller's pointer, not a copy, so that string must stay alive for as long as the getter
// is used.
const char* tracing_filename = nullptr;

zent_term minus_one(zent_env env) {
    return zent_make_number(env, "-1");
}

// Frees a text of the solver.
std::string take_text(char* text) {
    std::string result = text != nullptr ? text : "";
    zent_free(text);
    return result;
}

} // namespace

// Packs a type into one int: a bit vector becomes its width plus 5, so 8 bits give 13, and 1
// stands for a type not covered. zent_enum_to_type undoes this and must change along with it.
int zent_type_to_enum(zent_env env, zent_type type) {
    size_t width = 0;
    if (zent_is_bool_type(env, type) == 1) {
        return 0;
    }
    if (zent_is_integer_type(env, type) == 1) {
        return 2;
    }
    if (zent_is_rational_type(env, type) == 1) {
        return 3;
    }
    if (zent_is_bv_type(env, type, &width) == 1) {
        return (int)width + 5;
    }
    return 1;
}

zent_type zent_enum_to_type(zent_env env, int code) {
    switch (code) {
    case 0:
        return zent_get_bool_type(env);
    case 2:
        return zent_get_integer_type(env);
    case 3:
        return zent_get_rational_type(env);
    default:
        break;
    }
    // Taking off the 5 restores the width, so 13 gives 8 bits. Codes 1, 4, 5 and negative ones
    // fall through to the error type.
    if (code > 5) {
        return zent_get_bv_type(env, (size_t)(code - 5));
    }
    return zent_error_type;
}

void zent_set_tracing_filename(const char* name) {
    tracing_filename = name;
}

const char* zent_get_tracing_filename(void) {
    return tracing_filename;
}

// The solver builds these operators from others.
int zent_term_is_implies(zent_env, zent_term) {
    // The builders below produce other operators instead: a > b is made as a negated <=, and
    // exclusive or as a negated equivalence. Code that walks terms has to handle those forms.
    return 0;
}
int zent_term_is_xor(zent_env, zent_term) {
    return 0;
}
int zent_term_is_bool_ite(zent_env, zent_term) {
    return 0;
}
int zent_term_is_lt(zent_env, zent_term) {
    return 0;
}
int zent_term_is_gt(zent_env, zent_term) {
    return 0;
}
int zent_term_is_geq(zent_env, zent_term) {
    return 0;
}
int zent_term_is_minus(zent_env, zent_term) {
    return 0;
}
int zent_term_is_negate(zent_env, zent_term) {
    return 0;
}
int zent_term_is_bv_ugt(zent_env, zent_term) {
    return 0;
}
int zent_term_is_bv_sgt(zent_env, zent_term) {
    return 0;
}
int zent_term_is_bv_ugeq(zent_env, zent_term) {
    return 0;
}
int zent_term_is_bv_sgeq(zent_env, zent_term) {
    return 0;
}

int zent_term_is_variable(zent_env env, zent_term t) {
    return zent_term_is_constant(env, t);
}
int zent_term_is_bv_lsl(zent_env env, zent_term t) {
    return zent_term_is_bv_lshl(env, t);
}
int zent_term_is_bv_lsr(zent_env env, zent_term t) {
    return zent_term_is_bv_lshr(env, t);
}
int zent_term_is_bv_asr(zent_env env, zent_term t) {
    return zent_term_is_bv_ashr(env, t);
}

int zent_term_is_boolean_var(zent_env env, zent_term t) {
    // Only 1 counts as yes, so any other answer ends here before the type is asked for.
    if (zent_term_is_constant(env, t) != 1) {
        return 0;
    }
    return zent_is_bool_type(env, zent_term_get_type(t)) == 1 ? 1 : 0;
}

zent_term zent_make_xor(zent_env env, zent_term a, zent_term b) {
    return zent_make_not(env, zent_make_iff(env, a, b));
}

zent_term zent_make_implies(zent_env env, zent_term a, zent_term b) {
    return zent_make_or(env, zent_make_not(env, a), b);
}

zent_term zent_make_ite(zent_env env, zent_term c, zent_term t, zent_term e) {
    // The error check comes first so that no type is asked of an error term. A Boolean choice is
    // spelled out as (!c | t) & (c | e): with c true the second clause holds and t decides, with c
    // false e decides.
    if (!ZENT_ERROR_TERM(t) && zent_is_bool_type(env, zent_term_get_type(t)) == 1) {
        return zent_make_and(env, zent_make_or(env, zent_make_not(env, c), t),
                             zent_make_or(env, c, e));
    }
    return zent_make_term_ite(env, c, t, e);
}

zent_term zent_make_minus(zent_env env, zent_term a, zent_term b) {
    return zent_make_plus(env, a, zent_make_times(env, minus_one(env), b));
}

zent_term zent_make_negate(zent_env env, zent_term a) {
    return zent_make_times(env, minus_one(env), a);
}

zent_term zent_make_lt(zent_env env, zent_term a, zent_term b) {
    // a < b holds exactly when b <= a does not. For a = b = 2, b <= a is true and the negation
    // gives false, as a strict order needs.
    return zent_make_not(env, zent_make_leq(env, b, a));
}

zent_term zent_make_gt(zent_env env, zent_term a, zent_term b) {
    return zent_make_not(env, zent_make_leq(env, a, b));
}

zent_term zent_make_geq(zent_env env, zent_term a, zent_term b) {
    return zent_make_leq(env, b, a);
}

zent_term zent_make_bv_sgt(zent_env env, zent_term a, zent_term b) {
    // These four comparisons only swap operands, so signedness and strictness must match on both
    // sides: sgt(a, b) is slt(b, a).
    return zent_make_bv_slt(env, b, a);
}
zent_term zent_make_bv_ugt(zent_env env, zent_term a, zent_term b) {
    return zent_make_bv_ult(env, b, a);
}
zent_term zent_make_bv_sgeq(zent_env env, zent_term a, zent_term b) {
    return zent_make_bv_sleq(env, b, a);
}
zent_term zent_make_bv_ugeq(zent_env env, zent_term a, zent_term b) {
    return zent_make_bv_uleq(env, b, a);
}
zent_term zent_make_bv_lsl(zent_env env, zent_term a, zent_term b) {
    return zent_make_bv_lshl(env, a, b);
}
zent_term zent_make_bv_lsr(zent_env env, zent_term a, zent_term b) {
    return zent_make_bv_lshr(env, a, b);
}
zent_term zent_make_bv_asr(zent_env env, zent_term a, zent_term b) {
    return zent_make_bv_ashr(env, a, b);
}

zent_term zent_make_divide(zent_env env, zent_term a, zent_term b) {
    // Division is done by multiplying with the reciprocal of a numeral, so any other divisor, such
    // as a variable, gives the error term.
    if (ZENT_ERROR_TERM(b) || zent_term_is_number(env, b) != 1) {
        return zent_error_term;
    }
    std::string text = take_text(zent_term_repr(b));
    std::string sign;
    // The sign is set aside so that it ends up before the new numerator. For -3/4 the rest is
    // flipped to 4/3 and the factor is -4/3; a whole number such as 5 gives 1/5.
    if (!text.empty() && text[0] == '-') {
        sign = "-";
        text.erase(0, 1);
    }
    std::string reciprocal;
    std::string::size_type slash = text.find('/');
    if (slash != std::string::npos) {
        reciprocal = text.substr(slash + 1) + "/" + text.substr(0, slash);
    } else {
        reciprocal = "1/" + text;
    }
    return zent_make_times(env, a, zent_make_number(env, (sign + reciprocal).c_str()));
}

zent_term zent_make_variable(zent_env env, zent_decl decl) {
    return zent_make_constant(env, decl);
}

zent_term zent_make_uif(zent_env env, zent_decl decl, zent_term* args) {
    return zent_make_uf(env, decl, args);
}

zent_term zent_replace_args(zent_env env, zent_term t, zent_term* args) {
    // No count is passed, so args must hold as many terms as the declaration of t takes.
    return zent_make_term(env, zent_term_get_decl(t), args);
}

zent_decl zent_declare_variable(zent_env env, const char* name, zent_type type) {
    return zent_declare_function(env, name, type);
}

zent_decl zent_declare_uif(zent_env env, const char* name, zent_type result, int count,
                           zent_type* args) {
    zent_type type = zent_get_function_type(env, args, (size_t)count, result);
    if (ZENT_ERROR_TYPE(type)) {
        return zent_error_decl;
    }
    return zent_declare_function(env, name, type);
}

char* zent_term_get_name(zent_env, zent_term t) {
    zent_decl decl = zent_term_get_decl(t);
    if (ZENT_ERROR_DECL(decl)) {
        return nullptr;
    }
    std::string name = take_text(zent_decl_get_name(decl));
    // The local string dies on return, so the caller gets a heap copy to release with free.
    return strdup(name.c_str());
}

// Every theory is always present.
int zent_add_theory(zent_env, int) {
    // From here to zent_to_zent_file the calls ignore their arguments and return fixed values, so
    // they change nothing in the environment and write nothing to the stream.
    return 0;
}
int zent_set_theory_combination(zent_env, int) {
    return 0;
}
int zent_tcc_add_theory(void*, int) {
    return 0;
}
int zent_tcc_has_implied(void) {
    return 0;
}
int zent_tcc_get_reason(void) {
    return -1;
}
int zent_tcc_get_implied(void) {
    return -1;
}
int zent_tcc_all_sat(void) {
    return -1;
}
int zent_to_zent(void) {
    return 0;
}
int zent_to_zent_file(FILE*, zent_term) {
    return -1;
}

zent_term zent_from_zent_string(zent_env env, const char* text) {
    ZentReaderEntryPoints& reader = EntryPoints_zent_reader();
    // The reader is reached through a table of function pointers whose slot can be null; the check
    // avoids calling through it.
    if (reader.zent_from_zent_string == nullptr || text == nullptr) {
        return zent_error_term;
    }
    zent_term result;
    result.repr = reader.zent_from_zent_string(env.repr, text);
    return result;
}

zent_term zent_get_unsat_core_term(zent_env) {
    // The flat interface gives no unsat core yet.
    return zent_error_term;
}

int zent_retrieve_theory_lemmas(zent_env env, zent_term** out) {
    size_t size = 0;
    zent_term* lemmas = zent_get_theory_lemmas(env, &size);
    *out = lemmas;
    // The pointer is already stored in out, so out is null whenever -1 is returned. A non-null
    // array with a size of 0 counts as success.
    if (lemmas == nullptr) {
        return -1;
    }
    return (int)size;
}

void zent_print_last_error(FILE* stream, zent_env env) {
    const char* message = zent_last_error_message(env);
    fprintf(stream, "Zentrov error: %s\n", message != nullptr ? message : "");
}

WordNumber_ptr zent_term_repr_bv(BrannocEnv_ptr lib_env, const char* text) {
    std::string repr = text;
    // The text holds the value, an underscore and the width, while the word parser is given the
    // width first. Splitting "5_8" at its last underscore yields 5 and 8, which are joined as
    // "0d8_5".
    std::string::size_type underscore = repr.rfind('_');
    if (underscore == std::string::npos) {
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(lib_env, ENV_ERROR_MANAGER),
                                "%s:%d:%s: Error in buffer writing",
                                "addons/src/addons/zentrov/enc/zent_compat", 182,
                                "zent_term_repr_bv");
    }
    std::string word = "0d" + repr.substr(underscore + 1) + "_" + repr.substr(0, underscore);
    auto words = (WordNumberMgr_ptr)BrannocEnv_get_value(lib_env, ENV_WORD_NUMBER_MGR);
    const char* error = nullptr;
    return WordNumberMgr_parsed_string_to_word_number(words, word.c_str(), &error);
}

zent_term zent_term_make_exp_number(BrannocEnv_ptr lib_env, zent_env env, node_ptr number) {
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(lib_env, ENV_WFF_PRINTER);
    char* printed = sprint_node(printer, number);
    std::string text = printed != nullptr ? printed : "";
    free(printed);
    std::string::size_type e = text.find('e');
    if (e == std::string::npos) {
        e = text.find('E');
    }
    // With no exponent e is npos, and substr then takes the whole text.
    std::string mantissa = text.substr(0, e);
    long exponent = e == std::string::npos ? 0 : strtol(text.c_str() + e + 1, nullptr, 10);
    std::string power = "1";
    // Writing the power as digits, one zero per unit of the exponent, avoids floating-point
    // rounding.
    power.append((size_t)(exponent < 0 ? -exponent : exponent), '0');
    if (exponent < 0) {
        power = "1/" + power;
    }
    return zent_make_times(env, zent_make_number(env, mantissa.c_str()),
                           zent_make_number(env, power.c_str()));
}

namespace {

// Appends the text of t to out and recurses into its arguments, so the pieces arrive from left to
// right in one string. The first test that answers 1 decides the form; a kind without a branch
// ends in the internal error.
void pretty(BrannocEnv_ptr lib_env, zent_env env, zent_term t, std::string& out) {
    auto arg = [&](size_t i) { return zent_term_get_arg(t, i); };
    // With the pieces used for a conjunction, arguments a and b come out as (a) & (b).
    auto binary = [&](const char* open, const char* mid, const char* close) {
        out += open;
        pretty(lib_env, env, arg(0), out);
        out += mid;
        pretty(lib_env, env, arg(1), out);
        out += close;
    };
    if (zent_term_is_and(env, t) == 1) {
        binary("(", ") & (", ")");
    } else if (zent_term_is_or(env, t) == 1) {
        binary("(", ") | (", ")");
    } else if (zent_term_is_not(env, t) == 1) {
        out += "!(";
        pretty(lib_env, env, arg(0), out);
        out += ")";
    } else if (zent_term_is_iff(env, t) == 1) {
        binary("(", ") <-> (", ")");
    } else if (zent_term_is_true(env, t) == 1) {
        out += "TRUE";
    } else if (zent_term_is_false(env, t) == 1) {
        out += "FALSE";
    } else if (zent_term_is_equal(env, t) == 1) {
        binary("", " = ", "");
    } else if (zent_term_is_leq(env, t) == 1) {
        binary("", " <= ", "");
    } else if (zent_term_is_plus(env, t) == 1) {
        binary("", " + ", "");
    } else if (zent_term_is_times(env, t) == 1) {
        binary("", " * ", "");
    } else if (zent_term_is_number(env, t) == 1) {
        out += take_text(zent_term_repr(t));
    } else if (zent_term_is_constant(env, t) == 1) {
        out += take_text(zent_decl_get_name(zent_term_get_decl(t)));
    } else if (zent_term_is_uf(env, t) == 1) {
        zent_decl decl = zent_term_get_decl(t);
        out += take_text(zent_decl_get_name(decl));
        out += "(";
        // The declaration supplies the argument count, since the loop has no other bound.
        for (size_t i = 0; i < zent_decl_get_arity(decl); ++i) {
            if (i > 0) {
                out += ", ";
            }
            pretty(lib_env, env, arg(i), out);
        }
        out += ")";
    } else if (zent_term_is_term_ite(env, t) == 1) {
        out += "ITE(";
        pretty(lib_env, env, arg(0), out);
        out += ", ";
        pretty(lib_env, env, arg(1), out);
        out += ", ";
        pretty(lib_env, env, arg(2), out);
        out += ")";
    } else {
        printf("NOT IMPLEMENTED");
        // Pushes the buffered note out before the error manager takes control.
        fflush(stdout);
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(lib_env, ENV_ERROR_MANAGER),
                                "%s:%d:%s: reached invalid code",
                                "addons/src/addons/zentrov/enc/zent_compat", 687,
                                "zent_term_pretty_repr_rec");
    }
}

} // namespace

char* zent_term_pretty_repr(BrannocEnv_ptr lib_env, zent_env env, zent_term t) {
    std::string out;
    pretty(lib_env, env, t, out);
    // The caller owns this copy and releases it with free.
    return strdup(out.c_str());
}
