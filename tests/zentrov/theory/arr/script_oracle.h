// Array scripts run through the flat API, their models read through the
// flat model API and checked by the tests' own evaluator, in the settings
// the scripts run in, with peers as referees.
#ifndef TESTS_ZENTROV_THEORY_ARR_SCRIPT_ORACLE_H
#define TESTS_ZENTROV_THEORY_ARR_SCRIPT_ORACLE_H

#include "tests/support/run_program.h"
#include "tests/zentrov/theory/arr/script_values.h"
#include "zentrov/api/zentrov.h"

#include <gmp.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace arr_oracle {

// ---- Terms of the solver ---------------------------------------------------------------

// Builds the solver's terms of the scripts' terms with the flat constructors.
class TermBuilder {
public:
    TermBuilder(zent_env env, const Declarations& decls) : env_(env), decls_(decls) {}

    // Array sorts recurse: the index and element types are built first and then joined, so an
    // array of arrays takes one level of recursion per nesting. The sorts named above the default
    // are the base cases.
    zent_type type(const SortRef& s) {
        switch (s->kind) {
        case Sort::BOOL:
            return zent_get_bool_type(env_);
        case Sort::INT:
            return zent_get_integer_type(env_);
        case Sort::BV:
            return zent_get_bv_type(env_, s->width);
        case Sort::NAMED:
            return zent_get_simple_type(env_, s->name.c_str());
        default:
            return zent_get_array_type(env_, type(s->index), type(s->element));
        }
    }

    // Null on failure, with the solver's message in `error`.
    zent_term build(const Sexp& t) {
        // make() reports failure by a term whose repr is null. The solver's message is fetched
        // only when make() left none of its own, and error is not cleared between calls, so it
        // keeps the message of this builder's first failure.
        zent_term r = make(t);
        if (!r.repr && error.empty()) {
            const char* m = zent_last_error_message(env_);
            error = "no term for " + t.text() + ": " + (m ? m : "");
        }
        return r;
    }
    std::string error;

private:
    zent_term fail() { return zent_error_term; }

    bool is_bool(zent_term t) { return zent_is_bool_type(env_, zent_term_get_type(t)) != 0; }

    // Formulas are compared with iff and other terms with equality. Looking at x alone is enough,
    // since both sides of a well-sorted equation have one sort.
    zent_term equal(zent_term x, zent_term y) {
        return is_bool(x) ? zent_make_iff(env_, x, y) : zent_make_equal(env_, x, y);
    }

    // Recursive translation: atoms first, then applications whose head is itself a list, then
    // indexed numerals, then ordinary operators. A null term from a nested call is handed straight
    // up, so one unknown name makes the whole term fail.
    zent_term make(const Sexp& t) {
        if (t.is_atom()) {
            if (t.atom == "true") {
                return zent_make_true(env_);
            }
            if (t.atom == "false") {
                return zent_make_false(env_);
            }
            // One bit per digit: #b0101 passes the digits 0101, the width 4 and the base 2.
            if (t.atom.rfind("#b", 0) == 0) {
                return zent_make_bv_number(env_, t.atom.substr(2).c_str(), t.atom.size() - 2, 2);
            }
            // Four bits per digit: #xff passes the digits ff, the width 4 * 2 = 8 and the base 16.
            // Leading zeros count towards the width.
            if (t.atom.rfind("#x", 0) == 0) {
                return zent_make_bv_number(env_, t.atom.substr(2).c_str(), 4 * (t.atom.size() - 2),
                                           16);
            }
            if (t.atom[0] >= '0' && t.atom[0] <= '9') {
                return zent_make_number(env_, t.atom.c_str());
            }
            // An atom that is no literal has to be a constant the environment already knows, so
            // the declarations must have been parsed before terms are built.
            zent_decl d = zent_find_decl(env_, t.atom.c_str());
            return d.repr ? zent_make_constant(env_, d) : fail();
        }
        // A list in head position stands for two forms: ((as const S) e), an array with e
        // everywhere, and ((_ extract i j) x).
        if (!t.items[0].is_atom()) {
            const Sexp& h = t.items[0];
            // The third item of the head is the sort of the whole array, not of its element, so
            // type() yields an array type here.
            if (h.is_call("as") && h.items.size() == 3) {
                zent_term e = make(t.items[1]);
                return e.repr ? zent_make_array_const(env_, type(sort_of(h.items[2])), e) : fail();
            }
            // The indices are passed in script order, high bit first: ((_ extract 7 4) x) asks for
            // bits 7 down to 4, four bits in all.
            if (h.items.size() == 4 && h.items[1].atom == "extract") {
                zent_term x = make(t.items[1]);
                return x.repr ? zent_make_bv_extract(env_, std::stoul(h.items[2].atom),
                                                     std::stoul(h.items[3].atom), x)
                              : fail();
            }
            return fail();
        }
        // Decimal bit-vector literal: (_ bv5 8) passes the digits 5, the width 8 and the base 10.
        // This has to come before the arguments are built, as its items are no terms.
        if (t.items.size() == 3 && t.items[0].atom == "_" && t.items[1].atom.rfind("bv", 0) == 0) {
            return zent_make_bv_number(env_, t.items[1].atom.substr(2).c_str(),
                                       std::stoul(t.items[2].atom), 10);
        }
        const std::string& op = t.items[0].atom;
        // Arguments are built before the operator is looked at, and the first failure ends the
        // translation, so the constructors below get only terms with a repr. a[0] is the first
        // argument, t.items[1].
        std::vector<zent_term> a;
        for (std::size_t k = 1; k < t.items.size(); ++k) {
            a.push_back(make(t.items[k]));
            if (!a.back().repr) {
                return fail();
            }
        }
        // Declared functions are looked up ahead of the built-in operators. No count is passed
        // with the arguments, so their number must fit the declaration.
        if (decls_.find(op)) {
            zent_decl d = zent_find_decl(env_, op.c_str());
            return d.repr ? zent_make_uf(env_, d, a.data()) : fail();
        }
        if (op == "not") {
            return zent_make_not(env_, a[0]);
        }
        // The constructors take two operands, so longer lists are folded from the left: (and p q
        // r) becomes (p and q) and r. A single operand is returned as it is.
        if (op == "and" || op == "or") {
            zent_term r = a[0];
            for (std::size_t k = 1; k < a.size(); ++k) {
                r = op == "and" ? zent_make_and(env_, r, a[k]) : zent_make_or(env_, r, a[k]);
            }
            return r;
        }
        if (op == "=>") {
            return zent_make_or(env_, zent_make_not(env_, a[0]), a[1]);
        }
        if (op == "xor") {
            return zent_make_not(env_, zent_make_iff(env_, a[0], a[1]));
        }
        // A Boolean choice is spelt out as (not c or x) and (c or y). With c true the second part
        // holds and the first comes down to x; with c false it comes down to y. Other sorts use
        // the solver's own ite term.
        if (op == "ite") {
            if (is_bool(a[1])) {
                return zent_make_and(env_, zent_make_or(env_, zent_make_not(env_, a[0]), a[1]),
                                     zent_make_or(env_, a[0], a[2]));
            }
            return zent_make_term_ite(env_, a[0], a[1], a[2]);
        }
        // Every further argument is compared with the first: (= x y z) becomes x = y and x = z,
        // from which y = z follows.
        if (op == "=") {
            zent_term r = equal(a[0], a[1]);
            for (std::size_t k = 2; k < a.size(); ++k) {
                r = zent_make_and(env_, r, equal(a[0], a[k]));
            }
            return r;
        }
        // Needs every pair, as being different is not transitive: three arguments give the three
        // pairs 0-1, 0-2 and 1-2. The fold starts from true, which leaves the conjunction
        // unchanged.
        if (op == "distinct") {
            zent_term r = zent_make_true(env_);
            for (std::size_t k = 0; k < a.size(); ++k) {
                for (std::size_t m = k + 1; m < a.size(); ++m) {
                    r = zent_make_and(env_, r, zent_make_not(env_, equal(a[k], a[m])));
                }
            }
            return r;
        }
        if (op == "select") {
            return zent_make_array_read(env_, a[0], a[1]);
        }
        if (op == "store") {
            return zent_make_array_write(env_, a[0], a[1], a[2]);
        }
        if (op == "+" || op == "*") {
            zent_term r = a[0];
            for (std::size_t k = 1; k < a.size(); ++k) {
                r = op == "+" ? zent_make_plus(env_, r, a[k]) : zent_make_times(env_, r, a[k]);
            }
            return r;
        }
        // Subtraction is put together from plus and times: (- x) is -1 * x, and (- x y) is x + -1
        // * y.
        if (op == "-") {
            zent_term minus_one = zent_make_number(env_, "-1");
            if (a.size() == 1) {
                return zent_make_times(env_, minus_one, a[0]);
            }
            return zent_make_plus(env_, a[0], zent_make_times(env_, minus_one, a[1]));
        }
        if (op == "<=") {
            return zent_make_leq(env_, a[0], a[1]);
        }
        if (op == ">=") {
            return zent_make_leq(env_, a[1], a[0]);
        }
        // All four comparisons rest on leq. The strict ones negate the opposite direction: x < y
        // is not (y <= x), which holds because the order is total.
        if (op == "<") {
            return zent_make_not(env_, zent_make_leq(env_, a[1], a[0]));
        }
        if (op == ">") {
            return zent_make_not(env_, zent_make_leq(env_, a[0], a[1]));
        }
        if (op == "bvadd") {
            return zent_make_bv_plus(env_, a[0], a[1]);
        }
        if (op == "bvsub") {
            return zent_make_bv_minus(env_, a[0], a[1]);
        }
        if (op == "bvmul") {
            return zent_make_bv_times(env_, a[0], a[1]);
        }
        if (op == "bvand") {
            return zent_make_bv_and(env_, a[0], a[1]);
        }
        if (op == "bvor") {
            return zent_make_bv_or(env_, a[0], a[1]);
        }
        if (op == "bvxor") {
            return zent_make_bv_xor(env_, a[0], a[1]);
        }
        if (op == "bvnot") {
            return zent_make_bv_not(env_, a[0]);
        }
        if (op == "bvneg") {
            return zent_make_bv_neg(env_, a[0]);
        }
        if (op == "bvult") {
            return zent_make_bv_ult(env_, a[0], a[1]);
        }
        if (op == "bvule") {
            return zent_make_bv_uleq(env_, a[0], a[1]);
        }
        if (op == "concat") {
            return zent_make_bv_concat(env_, a[0], a[1]);
        }
        // The solver was not called for this term, so its last message would not explain the
        // failure. Setting error here keeps build() from asking for it.
        error = "no constructor for " + t.text();
        return fail();
    }

    zent_env env_;
    // Held by reference: the declarations must outlive the builder, and ones added later are seen.
    const Declarations& decls_;
};

// ---- The model of the solver ---------------------------------------------------------------

inline std::string term_text(zent_term t) {
    // The text belongs to the caller, so it is copied into a string before it is given back with
    // zent_free.
    char* s = zent_term_repr(t);
    std::string out = s ? s : "<no text>";
    zent_free(s);
    return out;
}

// Reads model values through the flat API, checks that they are values, that
// every subterm's value is the one the evaluator computes and that
// applications of one function to equal arguments have equal values, and
// keeps the first faults found.
class SolverModel : public Interpretation {
public:
    SolverModel(zent_env env, const Declarations& decls)
        : env_(env), decls_(decls), builder_(env, decls) {}

    // fault() stops adding at four entries. run() also appends the evaluator's findings directly,
    // so the vector can grow past that.
    std::vector<std::string> faults;

    // Asked of the solver once and then remembered, so the iterator check and the evaluator work
    // with the same value. A made-up value is remembered too, which keeps a failing constant from
    // being reported again at each use.
    Value constant(const std::string& name, const SortRef& sort) override {
        auto known = constants_.find(name);
        if (known != constants_.end()) {
            return known->second;
        }
        Value v = value_of(read_sexp(name), sort);
        constants_[name] = v;
        return v;
    }

    // The value comes from the solver, asked for the application term itself. The evaluated
    // arguments serve only as the key for the congruence check: if x and y both evaluate to 1,
    // f(x) and f(y) must get one value.
    Value apply(const Sexp& application, const std::vector<Value>& args,
                const SortRef& sort) override {
        Value v = value_of(application, sort);
        enter(application.items[0].atom, args, v, application.text());
        return v;
    }

    // Atoms are left out, as a constant's value comes from the same query anyway. After the first
    // fault no more subterms are compared, since a wrong value deep in a term would show up again
    // in the terms around it.
    void observe(const Sexp& term, const Value& value) override {
        if (term.is_atom() || !faults.empty()) {
            return;
        }
        // The flat API's value of every subterm is the evaluator's.
        Value mine = value_of(term, value.sort);
        if (!same(mine, value)) {
            fault("the model gives " + term.text() + " the value " + key(mine) +
                  ", the evaluation " + key(value));
        }
    }

    // Walks the model iterator; every entry must be readable, agree with
    // the values of the constants and be congruent with the applications.
    void read_iterator() {
        zent_model_iterator it = zent_create_model_iterator(env_);
        if (!it.repr) {
            fault("no model iterator: " + last_error());
            return;
        }
        while (zent_model_iterator_has_next(it)) {
            zent_term t;
            zent_term v;
            // A nonzero result means that t and v can't be used. The loop is left with break, not
            // return, so that the iterator is still destroyed below.
            if (zent_model_iterator_next(it, &t, &v) != 0) {
                fault("the model iterator fails");
                break;
            }
            const zent_decl d = zent_term_get_decl(t);
            char* name = zent_decl_get_name(d);
            const std::string n = name ? name : "";
            zent_free(name);
            const Function* f = decls_.find(n);
            // Entries for names the script did not declare are passed over: there is no declared
            // sort to decode their values by.
            if (!f) {
                continue;
            }
            std::string why;
            Value value;
            if (!decode(v, f->result, &value, &why)) {
                fault("the model iterator gives " + n + " " + why);
                continue;
            }
            // A constant can be read in two ways, from the iterator and by a model value query.
            // Both have to give the same value.
            if (f->args.empty()) {
                const Value c = constant(n, f->result);
                if (!same(c, value)) {
                    fault("the model iterator gives " + n + " the value " + key(value) +
                          ", the model value is " + key(c));
                }
                continue;
            }
            std::vector<Value> args;
            // An entry with the wrong number of arguments is not walked at all, and decoding stops
            // at the first argument that is no value, so enter() sees only complete argument
            // lists.
            bool ok = zent_term_arity(t) == f->args.size();
            for (std::size_t k = 0; ok && k < f->args.size(); ++k) {
                Value a;
                ok = decode(zent_term_get_arg(t, k), f->args[k], &a, &why);
                args.push_back(a);
            }
            if (!ok) {
                fault("the model iterator's entry " + term_text(t) + " has an argument " + why);
                continue;
            }
            // Goes into the table that apply() uses, so an iterator entry for f at some arguments
            // is compared with each application of f that evaluates to the same arguments.
            enter(n, args, value, term_text(t));
        }
        zent_destroy_model_iterator(it);
    }

    // The flat API's value of a term; a fault and a made-up value when it
    // has none.
    Value value_of(const Sexp& term, const SortRef& sort) {
        // Three steps can fail: building the term, asking for its value and decoding that value.
        // Each failure is recorded and answered with a value of the right sort, so the caller can
        // go on evaluating; the result then counts for nothing beyond that.
        zent_term t = builder_.build(term);
        if (!t.repr) {
            fault(builder_.error);
            return default_value(sort);
        }
        zent_term v = zent_get_model_value(env_, t);
        if (!v.repr) {
            fault("no model value for " + term.text() + ": " + last_error());
            return default_value(sort);
        }
        Value out;
        std::string why;
        if (!decode(v, sort, &out, &why)) {
            fault("the model value of " + term.text() + " " + why);
            return default_value(sort);
        }
        return out;
    }

    // Decodes a value term of the sort; false, with the reason, when it is
    // no value.
    bool decode(zent_term v, const SortRef& sort, Value* out, std::string* why) {
        // Recurses through array values, each level with its own sort. The sort is set before
        // anything is checked, so on false *out may be partly filled and only *why is of use. A
        // break leads to the common message at the end; a failed nested decode keeps its own, more
        // exact message.
        out->sort = sort;
        switch (sort->kind) {
        case Sort::BOOL:
            if (zent_term_is_true(env_, v) || zent_term_is_false(env_, v)) {
                out->number = zent_term_is_true(env_, v) ? 1 : 0;
                return true;
            }
            break;
        case Sort::INT:
        case Sort::BV: {
            // Tested before the conversion, so that zent_term_to_number is only asked about
            // numerals.
            if (!zent_term_is_number(env_, v)) {
                break;
            }
            mpq_t q;
            mpq_init(q);
            // The order matters: q is looked at only after the conversion succeeded. A denominator
            // of 1 rules out fractions such as 1/2, and the fit test makes sure that mpz_get_si
            // does not cut the number off.
            const bool ok = zent_term_to_number(env_, v, q) == 0 &&
                            mpz_cmp_ui(mpq_denref(q), 1) == 0 && mpz_fits_slong_p(mpq_numref(q));
            if (ok) {
                out->number = mpz_get_si(mpq_numref(q));
            }
            // Cleared on both outcomes, before any return, because mpq_init allocated it.
            mpq_clear(q);
            // Any integer that fits is a value of sort INT. A bit-vector value must also lie
            // between 0 and the mask of its width, so a negative number is refused.
            if (ok && (sort->kind == Sort::INT ||
                       (out->number >= 0 && out->number <= bv_mask(sort->width)))) {
                return true;
            }
            break;
        }
        case Sort::NAMED:
            if (zent_term_is_constant(env_, v) && zent_term_arity(v) == 0) {
                char* name = zent_decl_get_name(zent_term_get_decl(v));
                out->name = name ? name : "";
                zent_free(name);
                // A value of a declared sort is a constant whose name begins with @. A constant of
                // the script, say x, is a term but no value, and is refused here.
                if (!out->name.empty() && out->name[0] == '@') {
                    return true;
                }
            }
            break;
        default:
            // Argument 0 is the element held at every index. It is decoded with the element sort,
            // which may itself be an array sort.
            if (zent_term_is_array_const(env_, v)) {
                Value element;
                if (!decode(zent_term_get_arg(v, 0), sort->element, &element, why)) {
                    return false;
                }
                *out = constant_array(sort, element);
                return true;
            }
            // Array values come as chains of writes. The base has the same sort and is decoded
            // first, so the chain is applied from the inside out: in write(write(A, 1, 5), 1, 7)
            // the 7 is written after the 5.
            if (zent_term_is_array_write(env_, v)) {
                Value base;
                Value index;
                Value element;
                if (!decode(zent_term_get_arg(v, 0), sort, &base, why) ||
                    !decode(zent_term_get_arg(v, 1), sort->index, &index, why) ||
                    !decode(zent_term_get_arg(v, 2), sort->element, &element, why)) {
                    return false;
                }
                *out = write(base, index, element);
                return true;
            }
            break;
        }
        *why = term_text(v) + " is no value of " + sort->text();
        return false;
    }

private:
    // The key is the function's name followed by the keys of its arguments, so equal arguments
    // have to give equal keys. The first value entered stays in the table; later ones are compared
    // with it and do not replace it. The text is kept so that a fault can name both applications.
    void enter(const std::string& function, const std::vector<Value>& args, const Value& v,
               const std::string& text) {
        std::string k = function;
        for (const Value& a : args) {
            k += " " + key(a);
        }
        auto found = applications_.find(k);
        if (found == applications_.end()) {
            applications_.emplace(k, std::make_pair(v, text));
        } else if (!same(found->second.first, v)) {
            fault("incongruent: " + text + " is " + key(v) + " and " + found->second.second +
                  " is " + key(found->second.first) + " on equal arguments");
        }
    }

    Value default_value(const SortRef& sort) {
        Value v;
        v.sort = sort;
        if (sort->kind == Sort::ARRAY) {
            v = constant_array(sort, default_value(sort->element));
        }
        return v;
    }

    std::string last_error() {
        const char* m = zent_last_error_message(env_);
        return m ? m : "";
    }

    void fault(const std::string& what) {
        if (faults.size() < 4) {
            faults.push_back(what);
        }
    }

    zent_env env_;
    const Declarations& decls_;
    TermBuilder builder_;
    // Keyed by the constant's name, filled by constant().
    std::map<std::string, Value> constants_;
    // From function and argument keys to the value and the text of the application that first gave
    // it.
    std::map<std::string, std::pair<Value, std::string>> applications_;
};

// ---- Scripts and settings --------------------------------------------------------------

struct Script {
    std::vector<Sexp> commands;

    std::string text() const {
        std::string out;
        for (const Sexp& c : commands) {
            out += c.text() + "\n";
        }
        return out;
    }
    std::size_t checks() const {
        std::size_t n = 0;
        for (const Sexp& c : commands) {
            // The test adds 0 or 1. peer_answers() compares this count with the number of answers
            // it read.
            n += c.is_call("check-sat") || c.is_call("check-sat-assuming");
        }
        return n;
    }
};

// The driver's check-sat-assumptions is read as the standard
// check-sat-assuming, which the peers know.
inline Script script_of(const std::string& text) {
    Script script{read_sexps(text)};
    for (Sexp& c : script.commands) {
        // The rest of the code looks only for check-sat and check-sat-assuming, so a command left
        // under the driver's name would be neither run nor counted.
        if (c.is_call("check-sat-assumptions")) {
            c.items[0].atom = "check-sat-assuming";
        }
    }
    return script;
}

struct Setting {
    // Handed to the solver in decimal as the option theory.arr.mode.
    int mode;
    bool lazy;
    bool substitute;
    // Without models a sat answer is only compared, never evaluated: an
    // engine that leaves an axiom out is caught here by the answer alone.
    bool models = true;
    // Further options, set after the others.
    std::vector<std::pair<std::string, std::string>> extra = {};

    // Names the setting in messages: mode 1 with lazy set and substitute and models off reads
    // "mode 1, lazy, no models". Extra options follow as name=value.
    std::string text() const {
        std::string more;
        for (const auto& o : extra) {
            more += ", " + o.first + "=" + o.second;
        }
        return std::string("mode ") + std::to_string(mode) + (lazy ? ", lazy" : ", eager") +
               (substitute ? ", substitution" : "") + (models ? "" : ", no models") + more;
    }
};

// Ends a solve that runs longer than its budget: it answers unknown then.
struct Budget {
    // Moved forward by run() before each check, while the solver keeps the same pointer to this
    // object.
    std::chrono::steady_clock::time_point end;
    // Static, so that it can be handed over as a plain function with the budget as its data
    // pointer. Nonzero asks the solver to stop. The steady clock is not moved by changes to the
    // system time.
    static int test(void* data) {
        return std::chrono::steady_clock::now() > static_cast<Budget*>(data)->end ? 1 : 0;
    }
};

// A model as the flat API prints it: the declared constants' values and
// the sorts of the abstract values met in them.
struct PrintedModel {
    // Counted from 0 over all checks of the script, not only the sat ones, so that it can index
    // the result of active_at_checks().
    std::size_t check;
    std::vector<std::pair<std::string, std::string>> values;
    // From the name of an abstract value, beginning with @, to the name of its declared sort.
    std::map<std::string, std::string> abstract_sorts;
};

// A refused declaration or assertion ends the run, so answers can be shorter than the number of
// checks. unknown_reasons has one entry per unknown answer, in order, and is not indexed by check.
struct Outcome {
    // "sat", "unsat" or "unknown", one per check.
    std::vector<std::string> answers;
    // What went wrong, with the check it happened at.
    std::vector<std::string> faults;
    // Why a check answered unknown: the solver's message.
    std::vector<std::string> unknown_reasons;
    // The faults among them that are refusals, not models.
    int errors = 0;
    // With printed values asked for, one per sat answer.
    std::vector<PrintedModel> printed;
};

// The assertions and assumptions that are active at each check.
inline std::vector<std::vector<Sexp>> active_at_checks(const Script& script) {
    // One frame per open push, above a bottom frame that stays. For assert p, push, assert q,
    // check-sat, pop, check-sat the result is {p, q} and {p}.
    std::vector<std::vector<Sexp>> frames(1);
    std::vector<std::vector<Sexp>> out;
    for (const Sexp& c : script.commands) {
        if (c.is_call("assert")) {
            frames.back().push_back(c.items[1]);
        } else if (c.is_call("push") || c.is_call("pop")) {
            // push and pop without a number mean one level.
            const int n = c.items.size() > 1 ? std::stoi(c.items[1].atom) : 1;
            for (int k = 0; k < n; ++k) {
                if (c.is_call("push")) {
                    // A pop beyond the bottom frame is ignored. run() does the same with its
                    // counter, so both agree on what is active.
                    frames.emplace_back();
                } else if (frames.size() > 1) {
                    frames.pop_back();
                }
            }
        } else if (c.is_call("check-sat") || c.is_call("check-sat-assuming")) {
            // Assumptions hold for this one check, so they go into the copy and not into a frame.
            std::vector<Sexp> active;
            if (c.is_call("check-sat-assuming")) {
                active = c.items[1].items;
            }
            for (const auto& frame : frames) {
                active.insert(active.end(), frame.begin(), frame.end());
            }
            out.push_back(active);
        }
    }
    return out;
}

// Runs the script in one environment, reading and checking the model after
// every sat answer; with print_values, also printing its values.
inline Outcome run(const Script& script, const Setting& setting, int budget_ms = 3000,
                   bool print_values = false) {
    Outcome out;
    zent_config cfg = zent_create_config();
    zent_set_option(cfg, "model_generation", setting.models ? "true" : "false");
    zent_set_option(cfg, "theory.arr.mode", std::to_string(setting.mode).c_str());
    zent_set_option(cfg, "theory.arr.lazy_lemmas", setting.lazy ? "true" : "false");
    zent_set_option(cfg, "preprocessor.toplevel_propagation",
                    setting.substitute ? "true" : "false");
    for (const auto& o : setting.extra) {
        // Only the further options are tested for refusal. A refused one is recorded as an error,
        // and the run goes on without it.
        if (zent_set_option(cfg, o.first.c_str(), o.second.c_str()) != 0) {
            out.faults.push_back("option refused: " + o.first);
            ++out.errors;
        }
    }
    zent_env env = zent_create_env(cfg);
    Budget budget{};
    // The solver keeps the address of a local variable. That works because the environment is
    // destroyed before this function returns.
    zent_set_termination_test(env, &Budget::test, &budget);
    Declarations decls;
    // Declarations are gathered as text and parsed in one go when another command needs them.
    // Assertions are later sent without them, so the environment must have taken them in by then.
    std::string declarations;
    // The sorts and constants declared so far.
    std::vector<std::string> sorts;
    std::vector<std::string> constants;
    const std::vector<std::vector<Sexp>> active = active_at_checks(script);
    // Open backtrack points, so that a pop without a matching push is not passed on to the solver.
    std::size_t pushed = 0;
    // Reads the solver's last message at the time of the call, so it has to be called before
    // anything else uses the environment. It also counts the fault as a refusal.
    auto error = [&](const std::string& what) {
        const char* m = zent_last_error_message(env);
        out.faults.push_back("check " + std::to_string(out.answers.size()) + ": " + what + ": " +
                             (m ? m : ""));
        ++out.errors;
    };
    for (const Sexp& c : script.commands) {
        // The logic and options of the script are not sent, as the setting decides the
        // configuration. exit is passed over and does not end the loop.
        if (c.is_call("set-logic") || c.is_call("set-option") || c.is_call("exit")) {
            continue;
        }
        if (c.is_call("declare-sort") || c.is_call("declare-fun") || c.is_call("declare-const")) {
            // decls holds functions and constants only; sorts are kept by name in the list below.
            if (!c.is_call("declare-sort")) {
                decls.add(c);
            }
            if (c.is_call("declare-sort")) {
                sorts.push_back(c.items[1].atom);
            }
            // A declare-fun with an empty argument list declares a constant just as declare-const
            // does: (declare-fun x () Int) has four items, the third of them empty.
            if (c.is_call("declare-const") ||
                (c.is_call("declare-fun") && c.items.size() == 4 && c.items[2].items.empty())) {
                constants.push_back(c.items[1].atom);
            }
            declarations += c.text() + "\n";
            continue;
        }
        if (!declarations.empty()) {
            const zent_term t = zent_from_smtlib2(env, declarations.c_str());
            // Cleared at once, so that no declaration is sent twice when more of them follow later
            // in the script.
            declarations.clear();
            if (!t.repr) {
                error("the declarations are refused");
                break;
            }
        }
        if (c.is_call("assert")) {
            const zent_term f = zent_from_smtlib2(env, c.text().c_str());
            if (!f.repr || zent_assert_formula(env, f) != 0) {
                error("the assertion " + c.items[1].text() + " is refused");
                break;
            }
        } else if (c.is_call("push") || c.is_call("pop")) {
            const int n = c.items.size() > 1 ? std::stoi(c.items[1].atom) : 1;
            for (int k = 0; k < n; ++k) {
                if (c.is_call("push")) {
                    zent_push_backtrack_point(env);
                    ++pushed;
                } else if (pushed > 0) {
                    zent_pop_backtrack_point(env);
                    --pushed;
                }
            }
        } else if (c.is_call("check-sat") || c.is_call("check-sat-assuming")) {
            std::vector<Sexp> assumptions;
            if (c.is_call("check-sat-assuming")) {
                assumptions = c.items[1].items;
            }
            // Assumptions are built as terms with the flat constructors, while assertions go
            // through the solver's parser, so a script with assumptions exercises both ways in.
            TermBuilder builder(env, decls);
            std::vector<zent_term> lits;
            for (const Sexp& a : assumptions) {
                lits.push_back(builder.build(a));
            }
            // A fresh deadline for every check. Left as it was, a later check would run on what an
            // earlier one had left over, and the first would start with a deadline already past.
            budget.end = std::chrono::steady_clock::now() + std::chrono::milliseconds(budget_ms);
            // An empty assumption list is solved as a plain check.
            const zent_result r = assumptions.empty()
                                      ? zent_solve(env)
                                      : zent_solve_with_assumptions(env, lits.data(), lits.size());
            // The reason is read before any other call on the environment can replace it.
            if (r == ZENT_UNKNOWN) {
                const char* m = zent_last_error_message(env);
                out.unknown_reasons.push_back(m ? m : "");
                out.answers.push_back("unknown");
                continue;
            }
            if (r == ZENT_UNSAT) {
                out.answers.push_back("unsat");
                continue;
            }
            // Recorded before the model is read, so from here on answers.size() - 1 is the index
            // of this check, in the active assertions as well as in the messages.
            out.answers.push_back("sat");
            if (!setting.models) {
                continue;
            }
            if (print_values) {
                PrintedModel printed{out.answers.size() - 1, {}, {}};
                for (const std::string& name : constants) {
                    const zent_term v =
                        zent_get_model_value(env, zent_from_string(env, name.c_str()));
                    char* text = v.repr ? zent_to_smtlib2_term(env, v) : nullptr;
                    if (!text) {
                        error("no printed model value of " + name);
                        continue;
                    }
                    const std::string value = text;
                    zent_free(text);
                    printed.values.emplace_back(name, value);
                    // Finds each abstract value inside the printed text. A name runs to the next
                    // space or closing parenthesis: in "(f @v1 @v2)" the first starts at 3 and
                    // ends before 6. When neither follows, the length is larger than the rest and
                    // substr stops at the end of the string.
                    for (std::size_t at = value.find('@'); at != std::string::npos;
                         at = value.find('@', at + 1)) {
                        const std::string a = value.substr(at, value.find_first_of(" )", at) - at);
                        const zent_type type = zent_term_get_type(zent_from_string(env, a.c_str()));
                        // The term tells its type but not the name used in the script, so the type
                        // is compared with each declared sort. The map keeps one entry however
                        // often the value is met.
                        for (const std::string& sort : sorts) {
                            if (zent_type_equals(type, zent_get_simple_type(env, sort.c_str()))) {
                                printed.abstract_sorts[a] = sort;
                            }
                        }
                    }
                }
                out.printed.push_back(printed);
            }
            SolverModel model(env, decls);
            // Runs first, so that the function entries of the iterator are in the table before the
            // evaluator's applications are compared with them.
            model.read_iterator();
            Evaluator eval(decls, model);
            for (const Sexp& a : active[out.answers.size() - 1]) {
                try {
                    // Truth is the number 1, as decode() stores it. While evaluating, the
                    // evaluator gets its values for constants and applications from the model
                    // object, which records faults of its own.
                    if (eval.eval(a).number != 1) {
                        model.faults.push_back("the model falsifies " + a.text());
                    }
                } catch (const Unevaluable& u) {
                    // A term the evaluator can't handle counts as a fault, so it does not pass for
                    // a confirmed assertion.
                    model.faults.push_back(u.what);
                }
            }
            for (const std::string& f : model.faults) {
                out.faults.push_back("check " + std::to_string(out.answers.size() - 1) + ": " + f);
            }
        }
    }
    // Destroyed before its configuration and before the budget that its termination test points to
    // goes out of scope.
    zent_destroy_env(env);
    zent_destroy_config(cfg);
    return out;
}

// ---- Peers ---------------------------------------------------------------------------

enum class Peer { Z3, CVC5 };

// The answers of a peer, one per check; empty when it is not installed or
// did not answer every check. A sat of z3 counts only when its own model
// makes every active assertion true; it is unknown otherwise.
inline std::vector<std::string> peer_answers(const Script& script, Peer peer) {
    // Static, so the path is searched once per process and not for every script.
    static const std::string z3 = test_support::find_on_path("z3");
    static const std::string cvc5 = test_support::find_on_path("cvc5");
    const std::string& program = peer == Peer::Z3 ? z3 : cvc5;
    if (program.empty()) {
        return {};
    }
    const std::vector<std::vector<Sexp>> active = active_at_checks(script);
    // z3 needs this option for the get-value commands added below. It stands before set-logic,
    // where options that shape the solver belong.
    std::string text = peer == Peer::Z3 ? "(set-option :produce-models true)\n" : "";
    text += "(set-logic ALL)\n";
    std::size_t check = 0;
    for (const Sexp& c : script.commands) {
        // Dropped because ALL has been set already, and a second set-logic would be an error.
        if (c.is_call("set-logic")) {
            continue;
        }
        text += c.text() + "\n";
        if (peer == Peer::Z3 && (c.is_call("check-sat") || c.is_call("check-sat-assuming"))) {
            // get-value needs at least one term, so nothing is asked when no assertion is active.
            // The reading loop below makes the same test, which keeps commands and output in step.
            if (!active[check].empty()) {
                text += "(get-value (";
                for (const Sexp& a : active[check]) {
                    text += a.text() + " ";
                }
                text += "))\n";
            }
            ++check;
        }
    }
    // mkstemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/zent_arr_script_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        return {};
    }
    close(fd);
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // peer finds the whole text in the file.
    std::ofstream(path) << text;
    // Both limits are 20 seconds: z3 counts -T in seconds, cvc5 counts --tlimit in milliseconds.
    // cvc5 needs --incremental for scripts with several checks or with push and pop.
    const std::vector<std::string> args =
        peer == Peer::Z3
            ? std::vector<std::string>{"-smt2", "-T:20", path}
            : std::vector<std::string>{"--incremental", "--lang=smt2", "--tlimit=20000", path};
    const test_support::ProgramOutcome r = test_support::run_program(program, "peer", args);
    unlink(path);
    std::vector<std::string> answers;
    std::vector<Sexp> output;
    try {
        output = read_sexps(r.out);
    } catch (const std::exception&) {
        return {};
    }
    for (std::size_t k = 0; k < output.size(); ++k) {
        const Sexp& item = output[k];
        // Passes over everything that is no answer: value lists, and the errors z3 prints when
        // get-value follows an unsat.
        if (item.atom != "sat" && item.atom != "unsat" && item.atom != "unknown") {
            continue;
        }
        answers.push_back(item.atom);
        if (peer != Peer::Z3 || item.atom != "sat" || active[answers.size() - 1].empty()) {
            continue;
        }
        // The values of the active assertions under z3's model.
        bool confirmed =
            k + 1 < output.size() && !output[k + 1].is_atom() && !output[k + 1].is_call("error");
        // The reply is a list of pairs of term and value. ((p true) (q true)) confirms the answer;
        // a single false, or a value that is not a plain true, turns it into unknown.
        if (confirmed) {
            for (const Sexp& pair : output[k + 1].items) {
                confirmed = confirmed && pair.items.size() == 2 && pair.items[1].atom == "true";
            }
        }
        if (!confirmed) {
            answers.back() = "unknown";
        }
    }
    // With an answer missing, after a timeout for example, the others could no longer be matched
    // to their checks, so all are dropped.
    if (answers.size() != script.checks()) {
        return {};
    }
    return answers;
}

// One of the two is enough, so peer_answers() can still come back empty for the other.
inline bool peers_installed() {
    return !test_support::find_on_path("z3").empty() || !test_support::find_on_path("cvc5").empty();
}

// Why z3 refuses the printed model as a model of its check's active
// assertions, with the abstract values as distinct constants of their
// sorts; empty when z3 takes it or is not installed.
inline std::string z3_refutes(const Script& script, const PrintedModel& model) {
    static const std::string z3 = test_support::find_on_path("z3");
    if (z3.empty()) {
        return "";
    }
    std::string text = "(set-logic ALL)\n";
    // Only declarations are copied from the script. Its assertions are added below from the one
    // check the model belongs to.
    for (const Sexp& c : script.commands) {
        if (c.is_call("declare-sort") || c.is_call("declare-fun") || c.is_call("declare-const")) {
            text += c.text() + "\n";
        }
    }
    // Grouped because distinct takes arguments of one sort only.
    std::map<std::string, std::vector<std::string>> by_sort;
    for (const auto& a : model.abstract_sorts) {
        text += "(declare-fun " + a.first + " () " + a.second + ")\n";
        by_sort[a.second].push_back(a.first);
    }
    for (const auto& sort : by_sort) {
        // distinct needs at least two arguments, and a lone abstract value has nothing to differ
        // from.
        if (sort.second.size() > 1) {
            text += "(assert (distinct";
            for (const std::string& v : sort.second) {
                text += " " + v;
            }
            text += "))\n";
        }
    }
    // Only constants are pinned to their printed values. Functions with arguments stay open, so z3
    // takes the model if some choice of them satisfies the assertions.
    for (const auto& v : model.values) {
        text += "(assert (= " + v.first + " " + v.second + "))\n";
    }
    const std::vector<std::vector<Sexp>> active = active_at_checks(script);
    for (const Sexp& a : active[model.check]) {
        text += "(assert " + a.text() + ")\n";
    }
    text += "(check-sat)\n";
    char path[] = "/tmp/zent_arr_model_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        // Any text that is not empty counts as a refusal, so a failure to write the file does not
        // pass for a model that was taken.
        return "no temporary file";
    }
    close(fd);
    std::ofstream(path) << text;
    const test_support::ProgramOutcome r =
        test_support::run_program(z3, "z3", {"-smt2", "-T:20", path});
    unlink(path);
    // The output must be exactly one sat. unsat, unknown, a timeout or an error message all count
    // as a refusal, and the input is added so that the case can be run again by hand.
    return r.out == "sat\n" ? "" : "z3 answers " + r.out + r.err + " to\n" + text;
}

} // namespace arr_oracle

#endif
