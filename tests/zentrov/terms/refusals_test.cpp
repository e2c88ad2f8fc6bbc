// Every refusal of the type universe, the signature and the term manager's
// core, with its exact text.
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

using zent::DataType;
using zent::QNumber;
using zent::Term;
using zent::TermManager;

namespace {

// Tells which exception class a refusal arrives as. The first three stand for the error classes
// nested in TypeUniverse, Signature and TermManager; Base is a zent::Exception that none of their
// handlers takes, as for a modulus that is zero, negative or a fraction.
enum class Kind { Universe, Signature, Manager, Base };

// Holds one constant each of type Bool, Int and Real, so that a row can pick an argument of a
// right or a wrong type.
struct World {
    World() {
        B = tm.get_bool_type();
        R = tm.get_rational_type();
        I = tm.get_integer_type();
        p = tm.make_constant(tm.make_symbol("p", B));
        i = tm.make_constant(tm.make_symbol("i", I));
        r = tm.make_constant(tm.make_symbol("r", R));
        // Here f is the type of functions from Int to Int, not a symbol. It serves as the function
        // type in the higher-order rows and as a compound type with components 0 to 2, so index 3
        // is past the end.
        f = tm.get_function_type({I}, I);
        u = const_cast<zent::TypeUniverse*>(tm.get_type_universe());
    }
    TermManager tm;
    const DataType* B;
    const DataType* R;
    const DataType* I;
    const DataType* f;
    const Term* p;
    const Term* i;
    const Term* r;
    zent::TypeUniverse* u;
};

// run gets its World as an argument instead of capturing one, so a row can be stored once and run
// against a new World; call only labels the row in failure output.
struct Refusal {
    const char* call;
    std::function<void(World&)> run;
    Kind kind;
    std::string message;
};

// The table is built on the first call and lives to the end of the program, so the reference stays
// valid. In the set_subtype rows the supertype comes first: (R, I) fails because Int already has a
// supertype, (I, R) because it would turn the order round, and (B, B) because a type counts as a
// subtype of itself.
const std::vector<Refusal>& refusals() {
    static const std::vector<Refusal> table = {
        {"get_name of a compound type", [](World& w) { w.f->get_name(); }, Kind::Universe,
         "Not a simple type!"},
        {"get_component of a simple type", [](World& w) { w.I->get_component(0); }, Kind::Universe,
         "Int is a simple type"},
        {"get_component past the end", [](World& w) { w.f->get_component(3); }, Kind::Universe,
         "<->, Int, Int, > has not enough components"},
        {"set_subtype with the application type",
         [](World& w) { w.u->set_subtype(w.u->get_application_type(), w.B); }, Kind::Universe,
         "the special application type can't occur in the subtype relation"},
        {"set_subtype of a type with a supertype", [](World& w) { w.u->set_subtype(w.R, w.I); },
         Kind::Universe, "Int is already a subtype of another type"},
        {"set_subtype against the order", [](World& w) { w.u->set_subtype(w.I, w.R); },
         Kind::Universe, "Int is a subtype of Real"},
        {"set_subtype of a type below itself", [](World& w) { w.u->set_subtype(w.B, w.B); },
         Kind::Universe, "Bool is a subtype of Bool"},
        {"make_symbol under another type", [](World& w) { w.tm.make_symbol("p", w.I); },
         Kind::Signature, "A symbol with name `p' already exists, with type: Int"},
        {"free_symbol of a removed symbol",
         [](World& w) {
             // The first free_symbol must succeed and take the name p out of the signature; the
             // throw is expected from the second.
             const zent::Symbol* s = w.p->get_symbol();
             w.tm.free_symbol(s);
             w.tm.free_symbol(s);
         },
         Kind::Signature, "No symbol with name `p' is present"},
        {"make_equality_symbol(Bool)", [](World& w) { w.tm.make_equality_symbol(w.B); },
         Kind::Manager, "Equality arguments can't be Boolean"},
        {"make_term_ite_symbol(Bool)", [](World& w) { w.tm.make_term_ite_symbol(w.B); },
         Kind::Manager, "Term-ITE arguments can't be Boolean"},
        {"get_array_type with a Bool index", [](World& w) { w.tm.get_array_type(w.B, w.I); },
         Kind::Manager, "Arrays with Bool as argument are not supported"},
        {"get_array_type with a Bool element", [](World& w) { w.tm.get_array_type(w.I, w.B); },
         Kind::Manager, "Arrays with Bool as argument are not supported"},
        {"get_array_type with a function element", [](World& w) { w.tm.get_array_type(w.I, w.f); },
         Kind::Manager, "Arrays with functions as arguments are not supported"},
        {"get_function_type with a function argument",
         [](World& w) { w.tm.get_function_type({w.f}, w.I); }, Kind::Manager,
         "Higher-order functions not supported"},
        {"get_function_type with a function result",
         [](World& w) { w.tm.get_function_type({w.I}, w.f); }, Kind::Manager,
         "Higher-order functions not supported"},
        {"get_function_type with a Bool argument",
         [](World& w) {
             // Int comes first and is allowed, so the Bool has to be found in a later position.
             w.tm.get_function_type({w.I, w.B}, w.I);
         },
         Kind::Manager, "Functions with Bool arguments not supported"},
        {"get_compound_type with Bool",
         [](World& w) {
             w.tm.get_compound_type({w.I, w.B});
         },
         Kind::Manager, "Higher-order compound types not supported"},
        {"get_compound_type with a function", [](World& w) { w.tm.get_compound_type({w.f}); },
         Kind::Manager, "Higher-order compound types not supported"},
        {"get_supertype of unrelated types", [](World& w) { w.tm.get_supertype(w.B, w.I); },
         Kind::Manager, "unrelated types: Bool and Int"},
        {"make_term with a wrong count",
         [](World& w) { w.tm.make_term(w.tm.get_and_symbol(), {w.p}); }, Kind::Manager,
         "wrong arity for symbol `and`. expected 2, got 1"},
        {"make_not of an Int", [](World& w) { w.tm.make_not(w.i); }, Kind::Manager,
         "type error. term i has type Int, but Bool was expected. (make_not)"},
        {"make_plus of a Bool", [](World& w) { w.tm.make_plus(w.r, w.p); }, Kind::Manager,
         "type error. term p has type Bool, but Real was expected. (make_plus)"},
        {"make_floor of a Bool", [](World& w) { w.tm.make_floor(w.p); }, Kind::Manager,
         "type error. term p has type Bool, but Real was expected. (make_floor)"},
        {"make_symbol with an empty name", [](World& w) { w.tm.make_symbol("", w.I); },
         Kind::Manager, "Empty name for symbol"},
        {"make_symbol with a backquote", [](World& w) { w.tm.make_symbol("`x", w.I); },
         Kind::Manager, "Symbols can't start with the \"`\" character"},
        {"make_unique_symbol with an empty name",
         [](World& w) { w.tm.make_unique_symbol("", w.I); }, Kind::Manager,
         "Empty name for symbol"},
        {"make_fresh_variable over a taken name",
         [](World& w) {
             // A new manager names its first fresh variable '1. With that name taken, the call
             // gives up instead of moving on to '2.
             w.tm.make_symbol("'1", w.I);
             w.tm.make_fresh_variable(w.I);
         },
         Kind::Manager,
         "impossible to create variable '1, because there's already a symbol with the same name"},
        {"make_fresh_variable of a function type", [](World& w) { w.tm.make_fresh_variable(w.f); },
         Kind::Manager, "Higher-order variables are not supported"},
        {"make_equal of Booleans", [](World& w) { w.tm.make_equal(w.p, w.p); }, Kind::Manager,
         "Equality arguments can't be Boolean"},
        {"make_term_ite of Booleans", [](World& w) { w.tm.make_term_ite(w.p, w.p, w.p); },
         Kind::Manager, "Term-ITE arguments can't be Boolean"},
        {"make_number over a Bool symbol",
         [](World& w) {
             // make_number looks for a symbol named 9 and would reuse one of type Int; one of type
             // Bool makes it throw.
             w.tm.make_symbol("9", w.B);
             w.tm.make_number(9);
         },
         Kind::Manager, "a symbol for 9 already exists, but it has the wrong type: Bool"},
        {"congruence modulo 0",
         [](World& w) { w.tm.make_int_modular_congruence_symbol(QNumber(0)); }, Kind::Base,
         "invalid modulus in make_int_modular_congruence_symbol: 0"},
        {"congruence modulo -3",
         [](World& w) { w.tm.make_int_modular_congruence(QNumber(-3), w.i, w.i); }, Kind::Base,
         "invalid modulus in make_int_modular_congruence_symbol: -3"},
        {"congruence modulo 1/2",
         [](World& w) { w.tm.make_int_modular_congruence_symbol(QNumber(1, 2)); }, Kind::Base,
         "invalid modulus in make_int_modular_congruence_symbol: 1/2"},
        {"congruence of a Real",
         [](World& w) { w.tm.make_int_modular_congruence(QNumber(7), w.i, w.r); }, Kind::Manager,
         "type error. term r has type Real, but Int was expected. (make_int_modular_congruence)"},
        {"substitute with lists of different lengths",
         [](World& w) {
             // The first two pairs map a term to itself, so their types agree and the lengths, 2
             // against 3, are the only cause.
             w.tm.substitute(w.i, {w.i, w.r}, {w.i, w.r, w.r});
         },
         Kind::Manager, "Incompatible arguments to substitute"},
        {"substitute a Real for an Int with lists",
         [](World& w) { w.tm.substitute(w.i, {w.i}, {w.r}); }, Kind::Manager,
         "substitution between terms of incompatible types"},
        {"substitute a Real for an Int with a checked map",
         [](World& w) {
             // The map is checked because the last argument is true. The direction matters: an Int
             // may stand in for a Real, but not a Real for an Int.
             TermManager::TermMap map;
             map[w.i] = w.r;
             w.tm.substitute(w.i, map, false, true);
         },
         Kind::Manager, "substitution between terms of incompatible types"},
    };
    return table;
}

TEST(ZentRefusals, EveryRefusalHasItsExactText) {
    for (const Refusal& refusal : refusals()) {
        // Rows share the assertions below, so the trace is what names the row at fault.
        SCOPED_TRACE(refusal.call);
        // Made anew for each row, because some rows remove p or add symbols such as '1 and 9 that
        // would change the outcome of others.
        World w;
        // If run returns normally, this text matches no row's message and the row fails. The kind
        // alone would not show it, since it starts as Base and would agree with the congruence
        // rows.
        std::string text = "(no error)";
        Kind kind = Kind::Base;
        try {
            // Handlers are tried in order, so the one for zent::Exception has to stay last: placed
            // earlier, it would also take the errors derived from it and report them as Base.
            refusal.run(w);
        } catch (const zent::TypeUniverse::error& e) {
            kind = Kind::Universe;
            text = e.get_msg();
        } catch (const zent::Signature::error& e) {
            kind = Kind::Signature;
            text = e.get_msg();
        } catch (const TermManager::error& e) {
            kind = Kind::Manager;
            text = e.get_msg();
        } catch (const zent::Exception& e) {
            kind = Kind::Base;
            text = e.get_msg();
        }
        EXPECT_EQ(text, refusal.message);
        // Cast to int so that a mismatch prints as plain numbers, such as 2 for Manager against 3
        // for Base.
        EXPECT_EQ(static_cast<int>(kind), static_cast<int>(refusal.kind));
        EXPECT_STREQ(text.c_str(), refusal.message.c_str());
    }
}

// A refusal leaves the manager as it was: the same calls succeed afterwards
// and nothing was added.
TEST(ZentRefusals, RefusalsLeaveNoTrace) {
    World w;
    // Counted after World has added its own terms, symbols and types, so a difference at the end
    // comes from the calls in between.
    std::size_t terms = w.tm.get_term_bank()->size();
    std::size_t symbols = w.tm.get_signature()->size();
    std::size_t types = w.tm.get_type_universe()->size();
    EXPECT_THROW(w.tm.make_not(w.i), TermManager::error);
    EXPECT_THROW(w.tm.get_function_type({w.I, w.B}, w.I), TermManager::error);
    EXPECT_THROW(w.tm.make_symbol("", w.I), TermManager::error);
    EXPECT_THROW(w.tm.make_equal(w.p, w.p), TermManager::error);
    // The modulus is refused before a symbol is made, so the signature does not grow. With a good
    // modulus and a bad argument the symbol would stay, and the count below would be off by one.
    EXPECT_THROW(w.tm.make_int_modular_congruence_symbol(QNumber(0)), zent::Exception);
    EXPECT_EQ(w.tm.get_term_bank()->size(), terms);
    EXPECT_EQ(w.tm.get_signature()->size(), symbols);
    EXPECT_EQ(w.tm.get_type_universe()->size(), types);
}

} // namespace
