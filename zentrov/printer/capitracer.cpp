/*
 * Writes a C program that repeats the calls made on an environment. The constructor prints the
 * helper functions and the opening of main, the trace methods append statements to its body in
 * call order, and the destructor prints the closing lines, so the output is a complete program
 * only after the tracer is destroyed. Types, symbols and terms become C variables named tp, d and
 * t plus a number. What has been declared is remembered for the tracer's whole life, so later
 * calls reuse the variables. New definitions gather in the pending lists and are written before
 * the statement that needs them.
 */
#include "zentrov/printer/capitracer.h"

#include "zentrov/terms/symboltag.h"
#include "zentrov/utils/qnumber.h"
#include "zentrov/utils/rusage.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace zent {

namespace {

const char* const indent = "    ";

// Matches by prefix, so a longer key that starts with this text counts too. The minus 1 drops the
// terminating zero of the array, and a key shorter than the prefix compares unequal.
bool is_tracing_option(const std::string& key) {
    static const char prefix[] = "debug.api_call_trace";
    return key.compare(0, sizeof(prefix) - 1, prefix) == 0;
}

// Tracing options are dropped, so the generated program runs without setting them. Other values go
// out as quoted C strings whatever their type, which is why the print overloads convert to text
// first.
void print_option(std::ostream& out, const std::string& indentation, const std::string& key,
                  const std::string& value) {
    if (!is_tracing_option(key)) {
        out << indentation << "zent_set_option(cfg, " << CApiTracer::c_string(key) << ", "
            << CApiTracer::c_string(value) << ");\n";
    }
}

// Ends inside the open body of set_config. print_header puts the option lines there, and the first
// line of header_main closes the function.
const char* const header_functions =
    "#include <stdio.h>\n"
    "#include <stdlib.h>\n"
    "#include <assert.h>\n"
    "#include <gmp.h>\n"
    "#include \"zentrov.h\"\n"
    "\n"
    "static int allsat_callback(zent_term *model, int size, void *user_data)\n"
    "{\n"
    "    static int numcalls = 0;\n"
    "    int i;\n"
    "    FILE *out = (FILE *)user_data;\n"
    "    fprintf(out, \"allsat_callback(%d): \", ++numcalls);\n"
    "    for (i = 0; i < size; ++i) {\n"
    "        fprintf(out, \"%d \", zent_term_id(model[i]));\n"
    "    }\n"
    "    fprintf(out, \"\\n\");\n"
    "    fflush(out);\n"
    "    return 1;\n"
    "}\n"
    "\n"
    "static void set_config(zent_config cfg)\n"
    "{\n";

// Leaves main open for the traced statements. The three array pointers start as NULL because each
// later use first frees the previous array if there is one. The variables declared here are shared
// by all traced statements, so a new statement must not declare these names again at the same
// level.
const char* const header_main =
    "}\n"
    "\n"
    "static void get_model(zent_env env)\n"
    "{\n"
    "    zent_model_iterator it = zent_create_model_iterator(env);\n"
    "    assert(!ZENT_ERROR_MODEL_ITERATOR(it));\n"
    "    while (zent_model_iterator_has_next(it)) {\n"
    "        zent_term t, v;\n"
    "        int res;\n"
    "        res = zent_model_iterator_next(it, &t, &v);\n"
    "        assert(res == 0);\n"
    "    }\n"
    "    zent_destroy_model_iterator(it);\n"
    "}\n"
    "\n"
    "static void print_result(FILE *out, zent_result res)\n"
    "{\n"
    "    switch (res) {\n"
    "    case ZENT_SAT: fprintf(out, \"sat\\n\"); break;\n"
    "    case ZENT_UNSAT: fprintf(out, \"unsat\\n\"); break;\n"
    "    default: fprintf(out, \"unknown\\n\"); break;\n"
    "    }\n"
    "    fflush(out);\n"
    "}\n"
    "\n"
    "int main(int argc, const char **argv)\n"
    "{\n"
    "    int res;\n"
    "    zent_result status;\n"
    "    FILE *out;\n"
    "    mpz_t num;\n"
    "    zent_type *tps;\n"
    "    zent_term *args;\n"
    "    zent_term *important;\n"
    "    zent_config cfg;\n"
    "    zent_env env;\n"
    "    zent_term formula;\n"
    "    zent_term val;\n"
    "\n"
    "    out = stdout;\n"
    "    mpz_init(num);\n"
    "    tps = NULL;\n"
    "    args = NULL;\n"
    "    important = NULL;\n"
    "\n"
    "    cfg = zent_create_config();\n"
    "    set_config(cfg);\n"
    "    env = zent_create_env(cfg);\n"
    "    zent_destroy_config(cfg);\n"
    "\n";

// Closes the main opened by header_main and releases what the variables declared there still hold.
const char* const footer =
    "    if (tps) { free(tps); }\n"
    "    if (args) { free(args); }\n"
    "    if (important) { free(important); }\n"
    "    zent_destroy_env(env);\n"
    "    mpz_clear(num);\n"
    "    return 0;\n"
    "}\n";

// The open calls of the tags 3 to 41 that take only the environment before the arguments.
const char* plain_call(SymbolTag::tag tag) {
    // The returned text has no closing parenthesis: do_print_formula adds the arguments and the
    // end. A null result means that the tag has no entry here, and do_get_str then treats the
    // symbol as one to be declared.
    switch (tag) {
    case SymbolTag::AND: return "zent_make_and(env";
    case SymbolTag::OR: return "zent_make_or(env";
    case SymbolTag::NOT: return "zent_make_not(env";
    case SymbolTag::IFF: return "zent_make_iff(env";
    case SymbolTag::PLUS: return "zent_make_plus(env";
    case SymbolTag::TIMES: return "zent_make_times(env";
    case SymbolTag::FLOOR: return "zent_make_floor(env";
    case SymbolTag::LEQ: return "zent_make_leq(env";
    case SymbolTag::EQ: return "zent_make_equal(env";
    case SymbolTag::ITE: return "zent_make_term_ite(env";
    case SymbolTag::BV_CONCAT: return "zent_make_bv_concat(env";
    case SymbolTag::BV_NOT: return "zent_make_bv_not(env";
    case SymbolTag::BV_AND: return "zent_make_bv_and(env";
    case SymbolTag::BV_OR: return "zent_make_bv_or(env";
    case SymbolTag::BV_XOR: return "zent_make_bv_xor(env";
    case SymbolTag::BV_ULT: return "zent_make_bv_ult(env";
    case SymbolTag::BV_SLT: return "zent_make_bv_slt(env";
    case SymbolTag::BV_ULE: return "zent_make_bv_uleq(env";
    case SymbolTag::BV_SLE: return "zent_make_bv_sleq(env";
    case SymbolTag::BV_COMP: return "zent_make_bv_comp(env";
    case SymbolTag::BV_NEG: return "zent_make_bv_neg(env";
    case SymbolTag::BV_ADD: return "zent_make_bv_plus(env";
    case SymbolTag::BV_SUB: return "zent_make_bv_minus(env";
    case SymbolTag::BV_MUL: return "zent_make_bv_times(env";
    case SymbolTag::BV_UDIV: return "zent_make_bv_udiv(env";
    case SymbolTag::BV_SDIV: return "zent_make_bv_sdiv(env";
    case SymbolTag::BV_UREM: return "zent_make_bv_urem(env";
    case SymbolTag::BV_SREM: return "zent_make_bv_srem(env";
    case SymbolTag::BV_LSHL: return "zent_make_bv_lshl(env";
    case SymbolTag::BV_LSHR: return "zent_make_bv_lshr(env";
    case SymbolTag::BV_ASHR: return "zent_make_bv_ashr(env";
    case SymbolTag::ARRAY_READ: return "zent_make_array_read(env";
    case SymbolTag::ARRAY_WRITE: return "zent_make_array_write(env";
    case SymbolTag::FP_EQ: return "zent_make_fp_equal(env";
    case SymbolTag::FP_LT: return "zent_make_fp_lt(env";
    case SymbolTag::FP_LE: return "zent_make_fp_leq(env";
    case SymbolTag::FP_NEG: return "zent_make_fp_neg(env";
    case SymbolTag::FP_ADD: return "zent_make_fp_plus(env";
    case SymbolTag::FP_SUB: return "zent_make_fp_minus(env";
    case SymbolTag::FP_MUL: return "zent_make_fp_times(env";
    case SymbolTag::FP_DIV: return "zent_make_fp_div(env";
    case SymbolTag::FP_AS_IEEEBV: return "zent_make_fp_as_ieeebv(env";
    case SymbolTag::FP_ISNAN: return "zent_make_fp_isnan(env";
    case SymbolTag::FP_ISINF: return "zent_make_fp_isinf(env";
    case SymbolTag::FP_ISZERO: return "zent_make_fp_iszero(env";
    case SymbolTag::FP_ISSUBNORMAL: return "zent_make_fp_issubnormal(env";
    case SymbolTag::INT_FROM_UBV: return "zent_make_int_from_ubv(env";
    case SymbolTag::INT_FROM_SBV: return "zent_make_int_from_sbv(env";
    default: return nullptr;
    }
}

// Uses the stream's default format, so the double 0.95 becomes 0.95, where std::to_string would
// give 0.950000.
template <class T> std::string text_of(const T& value) {
    std::ostringstream s;
    s << value;
    return s.str();
}

} // namespace

// Returns the text as a C string literal, quotes included. Quotes and backslashes get a backslash,
// control characters become octal escapes, and other bytes are copied.
std::string CApiTracer::c_string(const std::string& text) {
    std::string result = "\"";
    for (char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and the
        // test against 0x20 would take them for control characters.
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (u < 0x20 || u == 0x7f) {
            char octal[8];
            // Three digits are needed because a C octal escape takes at most three: a newline
            // followed by the character 1 becomes \0121, which reads back as \012 and 1. A shorter
            // \121 would be read as a single character.
            std::snprintf(octal, sizeof(octal), "\\%03o", static_cast<unsigned>(u));
            result += octal;
        } else {
            result += c;
        }
    }
    result += '"';
    return result;
}

void CApiTracer::TraceConfigPrinter::print(std::ostream& out, const std::string& key,
                                           bool value) const {
    print_option(out, indent, key, value ? "true" : "false");
}

void CApiTracer::TraceConfigPrinter::print(std::ostream& out, const std::string& key,
                                           int value) const {
    print_option(out, indent, key, std::to_string(value));
}

void CApiTracer::TraceConfigPrinter::print(std::ostream& out, const std::string& key,
                                           unsigned int value) const {
    print_option(out, indent, key, std::to_string(value));
}

void CApiTracer::TraceConfigPrinter::print(std::ostream& out, const std::string& key,
                                           double value) const {
    print_option(out, indent, key, text_of(value));
}

void CApiTracer::TraceConfigPrinter::print(std::ostream& out, const std::string& key,
                                           const std::string& value) const {
    print_option(out, indent, key, value);
}

// The stream is kept by reference and written again in the destructor, so it must outlive the
// tracer. The term manager is kept as well and consulted by later traces, while config is read
// only during construction.
CApiTracer::CApiTracer(const Configuration* config, TermManager* term_manager, std::ostream& out,
                       bool dump_config)
    : term_manager(term_manager), out(out), next_type_number(1) {
    print_header(dump_config ? config : nullptr);
}

CApiTracer::~CApiTracer() {
    print_footer();
}

// With a null config, a placeholder comment fills the body of set_config instead of option lines.
void CApiTracer::print_header(const Configuration* config) {
    out << "/* C API trace generated by Zentrov */\n";
    std::time_t now = std::time(nullptr);
    std::tm local = get_local_time(&now);
    char date[255];
    std::size_t length = std::strftime(date, sizeof(date), "%c", &local);
    // strftime returns 0 when the text does not fit, and the buffer is then unspecified, so the
    // date line is left out.
    if (length > 0) {
        out << "/* on " << std::string(date, length) << " */\n";
    }
    out << header_functions;
    if (config) {
        ConfigurationSetter setter;
        setter.dump(*config, out, TraceConfigPrinter());
    } else {
        out << "    /* set config settings here */\n";
    }
    out << header_main;
    out.flush();
}

void CApiTracer::print_footer() {
    out << footer;
    out.flush();
}

// Returns the C variable of a type, first queueing in pending_types the statements for it and for
// the component types not seen before. Nothing is written here: the caller must call
// flush_type_statements before it writes text that uses the name. An explicit stack replaces
// recursion, and a type stays on it until its components have variables.
std::string CApiTracer::do_get_type(const DataType* type) {
    auto known = type_variables.find(type);
    if (known != type_variables.end()) {
        return known->second;
    }
    std::vector<const DataType*> stack{type};
    while (!stack.empty()) {
        const DataType* t = stack.back();
        if (type_variables.find(t) != type_variables.end()) {
            stack.pop_back();
            continue;
        }
        // The number is taken on each visit, even if the type has to wait, so gaps are normal. For
        // an array from integer to Boolean with the counter at 1, the first visit uses up tp1 and
        // pushes both components; Boolean gets tp2, integer tp3 and the array, visited again, tp4.
        std::string v = "tp" + std::to_string(next_type_number++);
        auto missing = [&](const DataType* c) {
            return type_variables.find(c) == type_variables.end();
        };
        text.str("");
        unsigned long width = 0;
        unsigned long fp_significand = 0;
        const DataType* index = nullptr;
        const DataType* element = nullptr;
        std::vector<const DataType*> arguments;
        const DataType* result = nullptr;
        if (t == term_manager->get_bool_type()) {
            text << indent << "zent_type " << v << " = zent_get_bool_type(env);\n";
        } else if (t == term_manager->get_rational_type()) {
            text << indent << "zent_type " << v << " = zent_get_rational_type(env);\n";
        } else if (t == term_manager->get_integer_type()) {
            text << indent << "zent_type " << v << " = zent_get_integer_type(env);\n";
        } else if (term_manager->is_fprounding_type(t)) {
            text << indent << "zent_type " << v << " = zent_get_fp_roundingmode_type(env);\n";
        } else if (term_manager->is_fp_type(t, &width, &fp_significand)) {
            text << indent << "zent_type " << v << " = zent_get_fp_type(env, " << width << ", "
                 << fp_significand << ");\n";
        } else if (term_manager->is_bv_type(t, &width)) {
            text << indent << "zent_type " << v << " = zent_get_bv_type(env, " << width << ");\n";
        } else if (term_manager->is_array_type(t, &index, &element)) {
            // Both components must have names before the statement can mention them. The array
            // stays below them on the stack and is handled again once they are done.
            if (missing(index) || missing(element)) {
                if (missing(index)) {
                    stack.push_back(index);
                }
                if (missing(element)) {
                    stack.push_back(element);
                }
                continue;
            }
            text << indent << "zent_type " << v << " = zent_get_array_type(env, "
                 << type_variables[index] << ", " << type_variables[element] << ");\n";
        } else if (term_manager->is_function_type(t, &arguments, &result)) {
            bool waiting = false;
            // A repeated argument type may be pushed twice; the lookup at the top of the loop
            // discards the second copy.
            for (const DataType* a : arguments) {
                if (missing(a)) {
                    stack.push_back(a);
                    waiting = true;
                }
            }
            if (missing(result)) {
                stack.push_back(result);
                waiting = true;
            }
            if (waiting) {
                continue;
            }
            // The C program has a single tps array, refilled for every function type. Filling and
            // use form one pending statement, so no other type can overwrite the array in between.
            text << indent << "if (tps) { free(tps); }\n";
            text << indent << "tps = (zent_type *)malloc(sizeof(zent_type) * " << arguments.size()
                 << ");\n";
            for (std::size_t i = 0; i < arguments.size(); ++i) {
                text << indent << "tps[" << i << "] = " << type_variables[arguments[i]] << ";\n";
            }
            text << indent << "zent_type " << v << " = zent_get_function_type(env, tps, "
                 << arguments.size() << ", " << type_variables[result] << ");\n";
        } else {
            // A type that matches none of the tests above is declared by its name.
            text << indent << "zent_type " << v << " = zent_get_simple_type(env, "
                 << c_string(t->get_name()) << ");\n";
        }
        // Components are finished before the types built from them, so the list is already in a
        // valid order for C and is never sorted.
        pending_types.push_back(text.str());
        type_variables[t] = v;
        stack.pop_back();
    }
    return type_variables[type];
}

// Marks the symbol as declared and queues its text, with its type queued before it. The caller has
// to write pending_declarations out: a later call for the same symbol returns at once, so a
// dropped entry would leave its d variable undeclared.
void CApiTracer::queue_declaration(const Symbol* symbol) {
    if (declared_symbols.find(symbol) != declared_symbols.end()) {
        return;
    }
    declared_symbols.insert(symbol);
    std::string type = do_get_type(symbol->get_type());
    pending_declarations.emplace_back(
        symbol, std::string(indent) + "zent_decl d" + std::to_string(symbol->get_id()) +
                    " = zent_declare_function(env, " + c_string(symbol->get_name()) + ", " +
                    type + ");\n");
}

// Returns the C expression that builds a term with this symbol, in one of two forms. Symbols
// without arguments give a finished call, while the others give an open call such as
// "zent_make_bv_extract(env, 7, 0", to which do_print_formula adds ", t5);". A new case must keep
// to the form that fits its arity. May queue types and a declaration as a side effect.
std::string CApiTracer::do_get_str(const Symbol* symbol) {
    QNumber value;
    if (term_manager->is_number(symbol, &value)) {
        unsigned long width = 0;
        unsigned long significand = 0;
        // Numerals are told apart by their type. The value 5 of bit-vector width 8 gives
        // zent_make_bv_number(env, "5", 8, 10), where the 10 is the base of the digits; a
        // floating-point numeral carries both its widths, and other numerals only their digits.
        if (term_manager->is_fp_type(symbol->get_output_type(), &width, &significand)) {
            return "zent_make_fp_bits_number(env, \"" + value.to_str() + "\", " +
                   std::to_string(width) + ", " + std::to_string(significand) + ")";
        }
        if (term_manager->is_bv_type(symbol->get_output_type(), &width)) {
            return "zent_make_bv_number(env, \"" + value.to_str() + "\", " +
                   std::to_string(width) + ", 10)";
        }
        return "zent_make_number(env, \"" + value.to_str() + "\")";
    }
    if (term_manager->is_fprounding_even(symbol)) {
        return "zent_make_fp_roundingmode_nearest_even(env)";
    }
    if (term_manager->is_fprounding_zero(symbol)) {
        return "zent_make_fp_roundingmode_zero(env)";
    }
    if (term_manager->is_fprounding_plus_inf(symbol)) {
        return "zent_make_fp_roundingmode_plus_inf(env)";
    }
    if (term_manager->is_fprounding_minus_inf(symbol)) {
        return "zent_make_fp_roundingmode_minus_inf(env)";
    }
    SymbolTag::tag tag = term_manager->get_tag(symbol);
    unsigned long a = 0;
    unsigned long b = 0;
    unsigned long w = 0;
    unsigned long e = 0;
    switch (tag) {
    // Of the four numbers read from the symbol, only e and w appear in the call. The other two
    // describe the argument, which the C call receives as a term.
    case SymbolTag::FP_CAST:
        term_manager->is_fp_cast(symbol, &a, &b, &e, &w);
        return "zent_make_fp_cast(env, " + std::to_string(e) + ", " + std::to_string(w);
    case SymbolTag::FP_FROM_SBV:
        term_manager->is_fp_from_sbv(symbol, &w, &e, &a);
        return "zent_make_fp_from_sbv(env, " + std::to_string(e) + ", " + std::to_string(a);
    case SymbolTag::FP_FROM_UBV:
        term_manager->is_fp_from_ubv(symbol, &w, &e, &a);
        return "zent_make_fp_from_ubv(env, " + std::to_string(e) + ", " + std::to_string(a);
    case SymbolTag::FP_FROM_IEEEBV:
        term_manager->is_fp_from_ieeebv(symbol, &e, &a);
        return "zent_make_fp_from_ieeebv(env, " + std::to_string(e) + ", " + std::to_string(a);
    case SymbolTag::FP_TO_BV:
        term_manager->is_fp_to_bv(symbol, &e, &a, &w);
        return "zent_make_fp_to_bv(env, " + std::to_string(w);
    case SymbolTag::INT_TO_BV:
        term_manager->is_int_to_bv(symbol, &w);
        return "zent_make_int_to_bv(env, " + std::to_string(w);
    case SymbolTag::TRUE: return "zent_make_true(env)";
    case SymbolTag::FALSE: return "zent_make_false(env)";
    // The call names the C variable num instead of the modulus itself; do_print_formula writes the
    // statement that sets num.
    case SymbolTag::INT_MOD_CONGR: {
        QNumber modulus;
        term_manager->is_int_modular_congruence(symbol, &modulus);
        return "zent_make_int_modular_congruence(env, num";
    }
    case SymbolTag::BV_EXTRACT:
        term_manager->is_bv_extract(symbol, &a, &b, &w);
        return "zent_make_bv_extract(env, " + std::to_string(a) + ", " + std::to_string(b);
    case SymbolTag::BV_ROL:
        term_manager->is_bv_rotate_left(symbol, &a, &w);
        return "zent_make_bv_rol(env, " + std::to_string(a);
    case SymbolTag::BV_ROR:
        term_manager->is_bv_rotate_right(symbol, &a, &w);
        return "zent_make_bv_ror(env, " + std::to_string(a);
    case SymbolTag::BV_ZEXT:
        term_manager->is_bv_zero_extend(symbol, &a, &w);
        return "zent_make_bv_zext(env, " + std::to_string(a);
    case SymbolTag::BV_SEXT:
        term_manager->is_bv_sign_extend(symbol, &a, &w);
        return "zent_make_bv_sext(env, " + std::to_string(a);
    // This may queue a type, so pending_types has to be written before the term statement that
    // names it.
    case SymbolTag::ARRAY_CONST:
        return "zent_make_array_const(env, " + do_get_type(symbol->get_output_type());
    default:
        break;
    }
    if (const char* call = plain_call(tag)) {
        return call;
    }
    queue_declaration(symbol);
    std::string d = "d" + std::to_string(symbol->get_id());
    // A function gets its arguments through the args array, which do_print_formula fills, so its
    // call stays open. A symbol of arity 0 needs none and its call is closed here.
    if (symbol->get_arity() > 0) {
        return "zent_make_uf(env, " + d;
    }
    return "zent_make_constant(env, " + d + ")";
}

// Writes one C variable, t plus the term's id, for each subterm that has none yet, so a shared
// subterm is built once and a term traced earlier costs nothing. The walk goes children first on
// an explicit stack, so deep terms do not use up the call stack. Statements are gathered first and
// then written as types, followed by declarations and terms.
void CApiTracer::do_print_formula(const Term* term) {
    pending_terms.clear();
    pending_declarations.clear();
    pending_types.clear();
    work_stack.clear();
    work_stack.push_back(term);
    while (!work_stack.empty()) {
        const Term* u = work_stack.back();
        if (defined_terms.find(u) != defined_terms.end()) {
            work_stack.pop_back();
            continue;
        }
        bool waiting = false;
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            const Term* c = u->get_child(i);
            // A child can be on the stack more than once. For "p and not p", p is pushed by the
            // conjunction and again by the negation; the upper copy is defined first, and the
            // lower one is skipped by the test at the top of the loop.
            if (defined_terms.find(c) == defined_terms.end()) {
                work_stack.push_back(c);
                waiting = true;
            }
        }
        if (waiting) {
            continue;
        }
        work_stack.pop_back();
        defined_terms.insert(u);
        const Symbol* s = u->get_symbol();
        // Must come before text is cleared and filled: do_get_str can reach do_get_type, which
        // uses the same text buffer and would overwrite a half-written statement.
        std::string call = do_get_str(s);
        text.str("");
        QNumber modulus;
        if (term_manager->get_tag(s) == SymbolTag::INT_MOD_CONGR &&
            term_manager->is_int_modular_congruence(s, &modulus)) {
            // num is shared: its value goes right before the statement that reads it.
            text << indent << "mpz_set_str(num, \"" << modulus.to_str() << "\", 10);\n";
        }
        std::string k = std::to_string(u->get_id());
        if (u->get_arity() == 0) {
            text << indent << "zent_term t" << k << " = " << call << ";\n";
        } else if (term_manager->is_uninterpreted_function(s)) {
            // As with tps, one args array serves all function applications. Its filling and its
            // use stay in one statement text, which keeps them together when the statements are
            // sorted.
            text << indent << "if (args) { free(args); }\n";
            text << indent << "args = (zent_term *)malloc(sizeof(zent_term) * " << u->get_arity()
                 << ");\n";
            for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
                text << indent << "args[" << i << "] = t" << u->get_child(i)->get_id() << ";\n";
            }
            text << indent << "zent_term t" << k << " = " << call << ", args);\n";
        } else {
            text << indent << "zent_term t" << k << " = " << call;
            for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
                text << ", t" << u->get_child(i)->get_id();
            }
            text << ");\n";
        }
        // The symbol is stored with the statement so that its pending declaration, if any, can be
        // found after sorting.
        pending_terms.push_back({u, s, text.str()});
    }
    // Types go first because both the declarations and the constant-array terms refer to tp
    // variables.
    flush_type_statements();
    // Ordering by id is valid only if each child has a smaller id than its parent. Otherwise a
    // statement would use a t variable above its definition and the C program would not compile.
    std::sort(pending_terms.begin(), pending_terms.end(),
              [](const TermStatement& x, const TermStatement& y) {
                  return x.term->get_id() < y.term->get_id();
              });
    // A declaration goes right before the first statement, in written order, that uses it.
    for (const TermStatement& statement : pending_terms) {
        for (auto& declaration : pending_declarations) {
            // An emptied text marks a declaration as written. If f(x) and f(y) are both new, the
            // one with the smaller id brings out the declaration of f, and the other finds it
            // empty. A symbol declared by an earlier call has no entry here.
            if (declaration.first == statement.declared && !declaration.second.empty()) {
                out << declaration.second;
                declaration.second.clear();
            }
        }
        out << statement.text;
    }
    pending_terms.clear();
    pending_declarations.clear();
}

void CApiTracer::flush_type_statements() {
    for (const std::string& statement : pending_types) {
        out << statement;
    }
    pending_types.clear();
}

// A type that already has a variable queues nothing, so a repeated declaration leaves the output
// unchanged.
void CApiTracer::trace_type_declaration(const DataType* type) {
    pending_types.clear();
    do_get_type(type);
    flush_type_statements();
}

// The type goes out before the declaration, whose text names it. Repeated calls for one symbol
// write nothing.
void CApiTracer::trace_symbol_declaration(const Symbol* symbol) {
    if (declared_symbols.find(symbol) != declared_symbols.end()) {
        return;
    }
    pending_types.clear();
    pending_declarations.clear();
    queue_declaration(symbol);
    flush_type_statements();
    for (const auto& declaration : pending_declarations) {
        out << declaration.second;
    }
    pending_declarations.clear();
}

void CApiTracer::trace_push_backtrack_point() {
    out << indent << "res = zent_push_backtrack_point(env);\n"
        << indent << "assert(res == 0);\n\n";
    out.flush();
}

// The sets of known types, symbols and terms are kept across a pop: their C variables were
// declared at the top level of main and stay in scope. Defining them again would declare the same
// name twice.
void CApiTracer::trace_pop_backtrack_point() {
    out << indent << "res = zent_pop_backtrack_point(env);\n"
        << indent << "assert(res == 0);\n\n";
    out.flush();
}

void CApiTracer::trace_reset_assertions() {
    out << indent << "res = zent_reset_env(env);\n" << indent << "assert(res == 0);\n\n";
    out.flush();
}

void CApiTracer::trace_check() {
    out << indent << "status = zent_solve(env);\n" << indent << "print_result(out, status);\n\n";
    out.flush();
}

// The C program checks the new group's number but does not keep it. trace_set_interpolation_group
// writes the recorded number as a constant, so the replay depends on groups being numbered as in
// the traced run.
void CApiTracer::trace_new_interpolation_group() {
    out << indent << "res = zent_create_itp_group(env);\n" << indent << "assert(res >= 0);\n\n";
    out.flush();
}

void CApiTracer::trace_set_interpolation_group(int group) {
    out << indent << "res = zent_set_itp_group(env, " << group << ");\n"
        << indent << "assert(res == 0);\n\n";
    out.flush();
}

void CApiTracer::trace_get_model() {
    out << indent << "get_model(env);\n\n";
    out.flush();
}

// The definitions have to be written before the statement that mentions the term's variable; the
// other traces that take terms follow the same order.
void CApiTracer::trace_assert_formula(const Term* formula) {
    do_print_formula(formula);
    out << indent << "formula = t" << formula->get_id() << ";\n"
        << indent << "assert(!ZENT_ERROR_TERM(formula));\n"
        << indent << "res = zent_assert_formula(env, formula);\n"
        << indent << "assert(res == 0);\n\n";
    out.flush();
}

void CApiTracer::trace_get_model_value(const Term* term) {
    do_print_formula(term);
    out << indent << "val = zent_get_model_value(env, t" << term->get_id() << ");\n"
        << indent << "assert(!ZENT_ERROR_TERM(val));\n\n";
    out.flush();
}

// Defines all terms before the array that refers to them. The generated call passes out as the
// user data, which allsat_callback casts back to a FILE pointer for printing. In the generated
// code -1 fails the assertion, 0 prints unsat and any other result prints sat.
void CApiTracer::trace_check_allsat(const std::vector<const Term*>& important) {
    for (const Term* t : important) {
        do_print_formula(t);
    }
    out << indent << "if (important) { free(important); }\n"
        << indent << "important = (zent_term *)malloc(sizeof(zent_term) * " << important.size()
        << ");\n";
    for (std::size_t i = 0; i < important.size(); ++i) {
        out << indent << "important[" << i << "] = t" << important[i]->get_id() << ";\n";
    }
    out << indent << "res = zent_all_sat(env, important, " << important.size()
        << ", (zent_all_sat_model_callback)allsat_callback, out);\n"
        << indent << "assert(res != -1);\n"
        << indent << "if (res == 0) {\n"
        << indent << indent << "fprintf(out, \"unsat\\n\");\n"
        << indent << "} else {\n"
        << indent << indent << "fprintf(out, \"sat\\n\");\n"
        << indent << "}\n"
        << indent << "fflush(out);\n\n";
    out.flush();
}

// Reuses the C array important, so each call here or in trace_check_allsat frees the array of the
// one before.
void CApiTracer::trace_check_with_assumptions(const std::vector<Assumption>& assumptions) {
    for (const Assumption& a : assumptions) {
        do_print_formula(a.first);
    }
    out << indent << "if (important) { free(important); }\n"
        << indent << "important = (zent_term *)malloc(sizeof(zent_term) * " << assumptions.size()
        << ");\n";
    for (std::size_t i = 0; i < assumptions.size(); ++i) {
        out << indent << "important[" << i << "] = ";
        // A negated assumption is built in place and gets no t variable: the pair of t5 and true
        // gives "zent_make_not(env, t5)", while t5 and false gives "t5". Because defined_terms is
        // not updated, a later trace of that negation still writes its own definition.
        if (assumptions[i].second) {
            out << "zent_make_not(env, t" << assumptions[i].first->get_id() << ")";
        } else {
            out << "t" << assumptions[i].first->get_id();
        }
        out << ";\n";
    }
    out << indent << "status = zent_solve_with_assumptions(env, important, " << assumptions.size()
        << ");\n"
        << indent << "print_result(out, status);\n\n";
    out.flush();
}

// The statements sit in a C block of their own, so tracing this call twice does not declare
// unsatcore twice in one scope. The block for unsat assumptions and the one for interpolants work
// the same way.
void CApiTracer::trace_get_unsat_core() {
    out << indent << "{\n"
        << indent << indent << "zent_term *unsatcore;\n"
        << indent << indent << "size_t core_size;\n"
        << indent << indent << "unsatcore = zent_get_unsat_core(env, &core_size);\n"
        << indent << indent << "assert(unsatcore != NULL);\n"
        << indent << indent << "zent_free(unsatcore);\n"
        << indent << "}\n\n";
    out.flush();
}

void CApiTracer::trace_get_unsat_assumptions() {
    out << indent << "{\n"
        << indent << indent << "zent_term *unsat_assumptions;\n"
        << indent << indent << "size_t assumps_size;\n"
        << indent << indent
        << "unsat_assumptions = zent_get_unsat_assumptions(env, &assumps_size);\n"
        << indent << indent << "assert(unsat_assumptions != NULL);\n"
        << indent << indent << "zent_free(unsat_assumptions);\n"
        << indent << "}\n\n";
    out.flush();
}

void CApiTracer::trace_get_interpolant(const std::vector<int>& groups_of_a) {
    out << indent << "{\n"
        << indent << indent << "int groups_of_a[" << groups_of_a.size() << "] = {\n";
    for (std::size_t i = 0; i < groups_of_a.size(); ++i) {
        // The comma follows every group but the last: for groups 1 and 2 the lines are "1," and
        // "2".
        out << indent << indent << indent << groups_of_a[i]
            << (i + 1 < groups_of_a.size() ? ",\n" : "\n");
    }
    out << indent << indent << "};\n"
        << indent << indent << "zent_term itp = zent_get_interpolant(env, groups_of_a, "
        << groups_of_a.size() << ");\n"
        << indent << indent << "assert(!ZENT_ERROR_TERM(itp));\n"
        << indent << "}\n\n";
    out.flush();
}

} // namespace zent
