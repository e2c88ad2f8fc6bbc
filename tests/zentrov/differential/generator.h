// Random SMT-LIB 2 scripts of one logic: declarations, then assertions of
// nested terms over the operators the reader takes for the logic, push, pop,
// check-sat and check-sat-assuming.
#ifndef TESTS_ZENTROV_DIFFERENTIAL_GENERATOR_H
#define TESTS_ZENTROV_DIFFERENTIAL_GENERATOR_H

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace differential {

// Builds random solver scripts as lists of command strings, from a logic, a seed and a shape.
// After the declarations, assertions are made by mutual recursion: formulas hold atoms, atoms hold
// terms, and terms take formulas again as conditions of ite. The depth handed down shrinks on the
// way until leaves end it. Each choice draws from one random engine, so the order of the draws is
// part of the result, and a changed order changes the scripts of every seed. Pools of earlier
// texts, name counters and the bit-vector width are shared by the makers of terms and formulas.
struct Logic {
    enum Arithmetic { NO_ARITHMETIC, INTEGERS, REALS };
    const char* name;
    Arithmetic arithmetic;
    bool difference; // only difference constraints x - y op c
    bool uninterpreted_functions;
    // The main sort falls back to U when a logic has neither arithmetic nor bit-vectors, so such a
    // logic must set this to have U declared.
    bool uninterpreted_sort;
    // Tested before arithmetic wherever the main sort or an operator is chosen.
    bool bit_vectors;
    // Arrays over U and a second declared sort V, and arrays of them.
    bool arrays = false;
};

// The logics the harness covers: QF_AX over two declared sorts with arrays
// of arrays; the other array logics and floating point are others'.
const Logic logics[] = {
    {"QF_UF", Logic::NO_ARITHMETIC, false, true, true, false},
    {"QF_LIA", Logic::INTEGERS, false, false, false, false},
    {"QF_LRA", Logic::REALS, false, false, false, false},
    {"QF_IDL", Logic::INTEGERS, true, false, false, false},
    {"QF_RDL", Logic::REALS, true, false, false, false},
    {"QF_UFLIA", Logic::INTEGERS, false, true, false, false},
    {"QF_UFLRA", Logic::REALS, false, true, false, false},
    {"QF_BV", Logic::NO_ARITHMETIC, false, false, false, true},
    {"QF_UFBV", Logic::NO_ARITHMETIC, false, true, false, true},
    {"QF_AX", Logic::NO_ARITHMETIC, false, false, true, false, true},
};

// The generator's parameters.
struct Shape {
    // Counts rounds of the loop in script() and applies only while assertions is 0; the closing
    // check-sat comes on top.
    int steps = 14;     // commands after the declarations
    // Bounds new text only: a reused subterm may nest deeper than the depth left where it is put.
    int depth = 3;      // nesting of terms and formulas
    // At least 1, since a name is drawn modulo this count; the same holds for booleans.
    int variables = 4;  // constants of the main sort
    int booleans = 3;   // Boolean constants, the assumptions among them
    unsigned small = 6; // numerals in [-small, small] mostly
    bool large = true;  // sometimes coefficients and bounds up to 2^40
    // When positive: commands until this many assertions, each of a depth
    // drawn from min_depth to depth.
    int assertions = 0;
    // Takes effect only when above 0 and below depth; otherwise each assertion gets the full
    // depth.
    int min_depth = 0;
    bool shared = false;    // earlier subterms and formulas used again, and lets of terms
    bool incremental = true; // push, pop and checks on the way; else one check at the end
    // The default is far above the 14 default steps, so it sets no bound there.
    int max_scopes = 1 << 20;
};

// Deep scripts of 10 to 40 assertions of depth 5 to 8 with shared
// subterms, three in five of them incremental with up to three scopes.
inline Shape deep_shape(unsigned seed) {
    // The xor gives this engine another start than the generator's, so one seed can serve both
    // without the shape and the script drawing the same numbers.
    std::mt19937 rng(seed ^ 0x5eedu);
    Shape s;
    s.assertions = 10 + static_cast<int>(rng() % 31);
    s.min_depth = 5;
    s.depth = 8;
    s.shared = true;
    // The remainders 0, 1 and 2 out of 0 to 4 are the three in five.
    s.incremental = rng() % 5 < 3;
    s.max_scopes = 3;
    return s;
}

// Deep scripts of a logic: over arrays 5 to 15 assertions of depth 5 and 6,
// which keep their arrays of arrays, writes over constant arrays and checks
// after pops without the deepest nests of chains.
inline Shape deep_shape(const Logic& logic, unsigned seed) {
    Shape s = deep_shape(seed);
    if (logic.arrays) {
        // Folds the 0 to 30 above the minimum into 0 to 10: 37 assertions become 5 + 27 % 11 = 10.
        s.assertions = 5 + (s.assertions - 10) % 11;
        // min_depth stays 5, so assertion_depth() draws 5 or 6.
        s.depth = 6;
    }
    return s;
}

class ScriptGenerator {
public:
    // The same logic, seed and shape give the same script: the engine's sequence is fixed by the
    // C++ standard, and draws are reduced with % instead of a library distribution, whose results
    // may differ between implementations.
    ScriptGenerator(const Logic& logic, unsigned seed, Shape shape = Shape())
        : logic_(logic), rng_(seed), shape_(shape) {}

    // The commands of one script, the last one a check-sat.
    std::vector<std::string> script() {
        std::vector<std::string> c;
        c.push_back(std::string("(set-logic ") + logic_.name + ")");
        // Must come before any term is made, because it draws the width that bit-vector terms and
        // constants are built to.
        declare(c);
        // Open scopes. It never falls below 0, so every pop has its push; scopes still open at the
        // end stay open.
        int depth = 0;
        int asserted = 0;
        // With a number of assertions set, the other commands do not count towards the end, so the
        // script's length varies.
        for (int s = 0; shape_.assertions > 0 ? asserted < shape_.assertions : s < shape_.steps;
             ++s) {
            // Without incremental nothing is drawn and the choice is 0, which makes every round an
            // assertion.
            const unsigned choice = shape_.incremental ? below(20) : 0;
            if (choice < 9) {
                ++asserted;
                c.push_back("(assert " + assertion() + ")");
            } else if (choice < 12 && depth < shape_.max_scopes) {
                ++depth;
                c.push_back("(push 1)");
            } else if (choice < 14 && depth > 0) {
                --depth;
                c.push_back("(pop 1)");
            } else if (choice < 17) {
                std::string lits;
                // One to three assumptions, drawn independently, so a literal may come twice or
                // together with its negation.
                for (unsigned n = below(3) + 1; n > 0; --n) {
                    const std::string p = one_in(3) ? literal_atom() : boolean_name();
                    lits += (lits.empty() ? "" : " ") + (below(2) ? p : "(not " + p + ")");
                }
                c.push_back("(check-sat-assuming (" + lits + "))");
            } else {
                c.push_back("(check-sat)");
            }
        }
        c.push_back("(check-sat)");
        return c;
    }

private:
    // n must not be 0, as the remainder would be undefined; callers with a computed n keep it
    // positive.
    unsigned below(unsigned n) { return static_cast<unsigned>(rng_() % n); }
    // The parts joined, made first to last: the operands of + may be made in
    // any order.
    static std::string cat(std::initializer_list<std::string> parts) {
        std::string out;
        for (const std::string& p : parts) {
            out += p;
        }
        return out;
    }
    bool one_in(unsigned n) { return below(n) == 0; }

    std::string sort() const {
        // Reads width_, so the text is right only once declare() has drawn it.
        if (logic_.bit_vectors) {
            return "(_ BitVec " + std::to_string(width_) + ")";
        }
        if (logic_.arithmetic == Logic::INTEGERS) {
            return "Int";
        }
        if (logic_.arithmetic == Logic::REALS) {
            return "Real";
        }
        return "U";
    }

    // Names of the main sort: one of them quoted and written like a numeral.
    std::string variable_name(int k) const {
        // With four variables the names are x0, x1, x2 and |3|; the bars make the last a symbol,
        // distinct from the numeral 3.
        if (k == shape_.variables - 1) {
            return "|" + std::to_string(k) + "|";
        }
        return "x" + std::to_string(k);
    }
    std::string variable() {
        return variable_name(static_cast<int>(below(static_cast<unsigned>(shape_.variables))));
    }
    std::string boolean_name() { return "p" + std::to_string(below(shape_.booleans)); }

    void declare(std::vector<std::string>& c) {
        static const unsigned widths[] = {1, 3, 4, 8, 12, 16, 24, 32, 64};
        // Drawn for every logic, with or without bit-vectors, so the later draws start from the
        // same place in the engine's sequence.
        width_ = widths[below(9)];
        // Sorts are declared before the constants that name them; the same goes for V below.
        if (logic_.uninterpreted_sort) {
            c.push_back("(declare-sort U 0)");
        }
        for (int k = 0; k < shape_.booleans; ++k) {
            c.push_back("(declare-fun p" + std::to_string(k) + " () Bool)");
        }
        const std::string s = sort();
        for (int k = 0; k < shape_.variables; ++k) {
            c.push_back("(declare-fun " + variable_name(k) + " () " + s + ")");
        }
        if (logic_.uninterpreted_functions) {
            c.push_back("(declare-fun f (" + s + ") " + s + ")");
            c.push_back("(declare-fun g (" + s + " " + s + ") " + s + ")");
            c.push_back("(declare-fun q (" + s + ") Bool)");
        }
        if (logic_.arrays) {
            c.push_back("(declare-sort V 0)");
            // INDEX is left out because its names are the constants of the main sort, already
            // declared above.
            for (const ArraySort k : {ELEMENT, ARRAY, NESTED}) {
                for (int n = 0; n < array_names; ++n) {
                    c.push_back("(declare-fun " + array_name(k, n) + " () " + sort_text(k) + ")");
                }
            }
        }
    }

    // ---- Arrays: terms of U, of V, of (Array U V) and of arrays of those.

    enum ArraySort { INDEX, ELEMENT, ARRAY, NESTED };
    // Shared by declare() and the drawing of leaves, so that every name drawn has been declared.
    static constexpr int array_names = 3;

    static std::string sort_text(ArraySort k) {
        switch (k) {
        case INDEX:
            return "U";
        case ELEMENT:
            return "V";
        case ARRAY:
            return "(Array U V)";
        default:
            return "(Array U (Array U V))";
        }
    }
    std::string array_name(ArraySort k, int n) const {
        // Indexed by the enumerator's value, so the order of ArraySort and of this table must
        // change together: ELEMENT 1 gives y, ARRAY 2 gives a, NESTED 3 gives b.
        static const char* const prefixes[] = {"x", "y", "a", "b"};
        return k == INDEX ? variable_name(n) : prefixes[k] + std::to_string(n);
    }

    // Each sort has its own pool, so a text used again always has the sort asked for.
    std::string array_term(ArraySort k, int depth) {
        std::vector<std::string>& pool = array_pools_[k];
        const std::string again = reused(pool, depth);
        // An empty string means that nothing was reused; no text kept in a pool is empty.
        if (!again.empty()) {
            return again;
        }
        const std::string made = new_array_term(k, depth);
        keep(pool, made, depth);
        return made;
    }

    std::string new_array_term(ArraySort k, int depth) {
        const int d = depth - 1;
        // Depth 0 or less must give a leaf, which ends the recursion; one in four deeper terms
        // stops early as well.
        if (depth <= 0 || one_in(4)) {
            if (k == INDEX) {
                return variable();
            }
            return array_name(k, static_cast<int>(below(array_names)));
        }
        if (one_in(6)) {
            return cat({"(ite ", formula(d), " ", array_term(k, d), " ", array_term(k, d), ")"});
        }
        switch (k) {
        case INDEX:
            return variable();
        case ELEMENT:
            return cat({"(select ", array_term(ARRAY, d), " ", array_term(INDEX, d), ")"});
        case ARRAY:
            // One in five is a constant array, one in five a row read from an array of arrays, and
            // the remaining three are writes, so chains of stores are common.
            switch (below(5)) {
            case 0:
                return cat({"((as const (Array U V)) ", array_term(ELEMENT, d), ")"});
            case 1:
                return cat({"(select ", array_term(NESTED, d), " ", array_term(INDEX, d), ")"});
            default:
                return cat({"(store ", array_term(ARRAY, d), " ", array_term(INDEX, d), " ",
                            array_term(ELEMENT, d), ")"});
            }
        default:
            if (one_in(5)) {
                return cat({"((as const (Array U (Array U V))) ", array_term(ARRAY, d), ")"});
            }
            return cat({"(store ", array_term(NESTED, d), " ", array_term(INDEX, d), " ",
                        array_term(ARRAY, d), ")"});
        }
    }

    std::string array_atom(int depth) {
        // Covers all four enumerators. Both sides of the atom use the one k, which keeps the
        // equality well sorted.
        const ArraySort k = static_cast<ArraySort>(below(4));
        if (k != NESTED && one_in(5)) {
            return cat({"(distinct ", array_term(k, depth), " ", array_term(k, depth), " ",
                        array_term(k, depth), ")"});
        }
        return cat({"(= ", array_term(k, depth), " ", array_term(k, depth), ")"});
    }

    int assertion_depth() {
        if (shape_.min_depth <= 0 || shape_.min_depth >= shape_.depth) {
            return shape_.depth;
        }
        // Both ends are included: for 5 and 8 this is 5 + below(4), so 5 to 8.
        return shape_.min_depth +
               static_cast<int>(below(static_cast<unsigned>(shape_.depth - shape_.min_depth + 1)));
    }

    // An earlier term or formula again, or nothing.
    std::string reused(std::vector<std::string>& pool, int depth) {
        // one_in comes last so that it draws only when a reuse is possible; moving it forward
        // would shift the scripts of shapes that share nothing.
        if (!shape_.shared || depth <= 0 || pool.empty() || !one_in(6)) {
            return "";
        }
        // Pooled texts can stand anywhere, even after a pop: let names are bound inside the text
        // itself, and all other names are declared before the first push.
        return pool[below(static_cast<unsigned>(pool.size()))];
    }
    void keep(std::vector<std::string>& pool, const std::string& text, int depth) {
        // Texts reused inside new ones would grow from round to round, so long ones are not kept.
        // Leaves of depth 0 are not kept either.
        if (shape_.shared && depth > 0 && text.size() < 2000) {
            if (pool.size() < 48) {
                pool.push_back(text);
            } else {
                // A full pool overwrites a random entry, so its size stays at 48 while later texts
                // still get in.
                pool[below(48)] = text;
            }
        }
    }

    std::string assertion() {
        const int depth = assertion_depth();
        if (one_in(6)) {
            // The name is added here and not in formula(), so the annotated text never enters a
            // pool; a reused copy would define the same name twice.
            return "(! " + formula(depth) + " :named n" + std::to_string(names_++) + ")";
        }
        if (one_in(3)) {
            return formula(depth);
        }
        // A clause: short ones make unsatisfiable scripts too.
        std::vector<std::string> lits;
        for (unsigned l = below(3) + 1; l > 0; --l) {
            // formula(2) ignores the assertion's depth. atom() may get -1 when the depth is 0,
            // which the term makers treat like 0.
            const std::string a = one_in(4) ? formula(2) : atom(depth - 1);
            lits.push_back(below(2) ? a : "(not " + a + ")");
        }
        // A single literal stands alone because or takes at least two arguments in SMT-LIB.
        if (lits.size() == 1) {
            return lits[0];
        }
        std::string text = "(or";
        for (const std::string& l : lits) {
            text += " " + l;
        }
        return text + ")";
    }

    // An atom that the reader makes no negation or conjunction of: an
    // assumption the solver takes.
    std::string literal_atom() {
        if (logic_.arrays) {
            // Draws INDEX, ELEMENT or ARRAY only, which relies on NESTED being the last
            // enumerator.
            const ArraySort k = static_cast<ArraySort>(below(3));
            return cat({"(= ", array_term(k, 1), " ", array_term(k, 1), ")"});
        }
        if (logic_.uninterpreted_functions && one_in(4)) {
            return "(q " + term(1) + ")";
        }
        if (logic_.bit_vectors) {
            static const char* const relations[] = {"bvult", "bvule", "bvslt", "bvsle",
                                                    "bvugt", "bvuge", "="};
            return cat(
                {std::string("("), relations[below(7)], " ", bv_term(1), " ", bv_term(1), ")"});
        }
        if (logic_.arithmetic == Logic::INTEGERS && !logic_.difference && one_in(4)) {
            // The divisor is 2 to 6, never 0, which the divisible operator does not admit.
            return cat({"((_ divisible ", std::to_string(below(5) + 2), ") ", term(1), ")"});
        }
        if (logic_.arithmetic == Logic::NO_ARITHMETIC) {
            return cat({"(= ", term(1), " ", term(1), ")"});
        }
        static const char* const relations[] = {"<=", ">=", "="};
        if (logic_.difference) {
            return cat({std::string("("), relations[below(3)], " (- ", variable(), " ", variable(),
                        ") ", constant(), ")"});
        }
        return cat({std::string("("), relations[below(3)], " ", term(1), " ", term(1), ")"});
    }

    // Tries the pool first and offers only newly made text to it. The recursion goes back through
    // here, so nested formulas are pooled as well.
    std::string formula(int depth) {
        const std::string again = reused(formulas_, depth);
        if (!again.empty()) {
            return again;
        }
        const std::string made = new_formula(depth);
        keep(formulas_, made, depth);
        return made;
    }

    std::string new_formula(int depth) {
        // An atom drawn here keeps the full depth for its terms, while the default case below
        // passes one less.
        if (depth <= 0 || one_in(3)) {
            return atom(depth);
        }
        const int d = depth - 1;
        switch (below(10)) {
        case 0:
            return "(not " + formula(d) + ")";
        case 1:
            return cat(
                {"(and ", formula(d), " ", formula(d), (one_in(3) ? " " + formula(d) : ""), ")"});
        case 2:
            return cat({"(or ", formula(d), " ", formula(d), ")"});
        case 3:
            return cat({"(xor ", formula(d), " ", formula(d), ")"});
        case 4:
            return cat({"(=> ", formula(d), " ", formula(d), ")"});
        case 5:
            return cat({"(= ", formula(d), " ", formula(d), ")"});
        case 6:
            return cat({"(ite ", formula(d), " ", formula(d), " ", formula(d), ")"});
        case 7:
            return cat({"(distinct ", formula(d), " ", formula(d), ")"});
        case 8: {
            // A binding used twice.
            const std::string name = "l" + std::to_string(lets_++);
            // Drawn before the bound formula though it is printed after it. The result has the
            // form (let ((l0 F)) (and l0 (or l0 G))), which has the truth value of F whatever G
            // is.
            std::string body = formula(d);
            return "(let ((" + name + " " + formula(d) + ")) (and " + name + " (or " + name + " " +
                   body + ")))";
        }
        default:
            return atom(d);
        }
    }

    std::string atom(int depth) {
        if (one_in(6)) {
            return boolean_name();
        }
        // Array logics leave here, so the general term() is not reached from their atoms.
        if (logic_.arrays) {
            return array_atom(depth);
        }
        if (logic_.uninterpreted_functions && one_in(6)) {
            return "(q " + term(depth) + ")";
        }
        if (logic_.bit_vectors) {
            return bv_atom(depth);
        }
        if (logic_.arithmetic == Logic::NO_ARITHMETIC) {
            const std::string op = one_in(4) ? "distinct" : "=";
            return cat({"(", op, " ", term(depth), " ", term(depth), ")"});
        }
        // Leaves before term() could be called, whose sums, products and ite would break the form
        // of difference constraints; depth has no effect here.
        if (logic_.difference) {
            return difference_atom();
        }
        static const char* const relations[] = {"<=", "<", ">=", ">", "=", "distinct"};
        if (logic_.arithmetic == Logic::INTEGERS && one_in(8)) {
            return cat({"((_ divisible ", std::to_string(below(5) + 2), ") ", term(depth), ")"});
        }
        if (one_in(8)) {
            // Bounds near each other.
            const std::string x = variable();
            const long c = number_value();
            return cat({"(and (<= ", numeral(c), " ", x, ") (<= ", x, " ",
                        numeral(c + static_cast<long>(below(2))), "))"});
        }
        std::string text =
            cat({std::string("("), relations[below(6)], " ", term(depth), " ", term(depth)});
        // A third argument chains the relation: (< a b c) means a < b and b < c, while distinct
        // compares all pairs.
        if (one_in(8)) {
            text += " " + term(depth);
        }
        return text + ")";
    }

    std::string difference_atom() {
        static const char* const relations[] = {"<=", "<", ">=", ">", "=", "distinct"};
        const std::string op = relations[below(6)];
        // The two variables may be the same one, so atoms such as (< x1 x1) occur.
        const std::string x = variable();
        const std::string y = variable();
        switch (below(3)) {
        case 0:
            return "(" + op + " (- " + x + " " + y + ") " + constant() + ")";
        case 1:
            return "(" + op + " " + x + " " + y + ")";
        default:
            return "(" + op + " " + x + " " + constant() + ")";
        }
    }

    long number_value() {
        if (shape_.large && one_in(10)) {
            // The 32 bits drawn are shifted by 8, so large values are multiples of 256 below 2^40.
            const long big = static_cast<long>((std::uint64_t(rng_()) << 8) % (1ULL << 40));
            return below(2) ? big : -big;
        }
        // For small = 6 this is 0 to 12 less 6, so -6 to 6. The casts come before the subtraction
        // because unsigned values would wrap around below zero.
        return static_cast<long>(below(2 * shape_.small + 1)) - static_cast<long>(shape_.small);
    }
    static std::string numeral(long n) {
        // SMT-LIB has no negative numerals, so -5 is written (- 5).
        return n >= 0 ? std::to_string(n) : "(- " + std::to_string(-n) + ")";
    }

    std::string constant() {
        const long n = number_value();
        if (logic_.arithmetic == Logic::REALS) {
            switch (below(4)) {
            case 0:
                // The denominator is 1 to 6, so the fraction is always defined; the numerator may
                // be negative or 0.
                return cat({"(/ ", numeral(n), " ", std::to_string(below(6) + 1), ")"});
            case 1:
                // The second number is appended as it is: 7 and 5 give 7.5, not 7.05. This form is
                // never negative, and n goes unused though it was drawn.
                return cat({std::to_string(below(20)), ".", std::to_string(below(100))});
            default:
                break;
            }
        }
        return numeral(n);
    }

    // Always a numeral or a fraction of numerals, never a variable, so the products in new_term()
    // stay linear.
    std::string coefficient() {
        if (logic_.arithmetic == Logic::REALS && one_in(3)) {
            return cat({"(/ ", numeral(number_value()), " ", std::to_string(below(4) + 1), ")"});
        }
        return numeral(number_value());
    }

    std::string term(int depth) {
        const std::string again = reused(terms_, depth);
        if (!again.empty()) {
            return again;
        }
        std::string made;
        // Depth must be at least 2 because the parts below are made with depth - 2.
        if (shape_.shared && depth > 1 && one_in(8)) {
            // A term bound once and used twice.
            const std::string name = "t" + std::to_string(lets_++);
            const std::string bound = term(depth - 1);
            // The bound term is the result in two of the three cases: (let ((t0 B)) (ite P t0 (ite
            // Q S t0))) is S only when P is false and Q is true. The name is not passed down, so
            // the inner texts stay free of it.
            made = cat({"(let ((", name, " ", bound, ")) (ite ", formula(depth - 2), " ", name,
                        " (ite ", formula(depth - 2), " ", term(depth - 2), " ", name, ")))"});
        } else {
            made = new_term(depth);
        }
        keep(terms_, made, depth);
        return made;
    }

    std::string new_term(int depth) {
        // Bit-vector logics split off before any arithmetic operator; their terms have come
        // through term() and so share its pool and its lets.
        if (logic_.bit_vectors) {
            return bv_term_of_width(depth);
        }
        if (depth <= 0 || one_in(4)) {
            if (logic_.arithmetic != Logic::NO_ARITHMETIC && one_in(3)) {
                return constant();
            }
            return variable();
        }
        const int d = depth - 1;
        if (logic_.uninterpreted_functions && one_in(3)) {
            return below(2) ? "(f " + term(d) + ")" : cat({"(g ", term(d), " ", term(d), ")"});
        }
        // Without arithmetic, ite is the only operator left once the functions were not drawn.
        if (logic_.arithmetic == Logic::NO_ARITHMETIC || one_in(6)) {
            return cat({"(ite ", formula(d), " ", term(d), " ", term(d), ")"});
        }
        switch (below(6)) {
        case 0:
            return cat({"(+ ", term(d), " ", term(d), (one_in(3) ? " " + term(d) : ""), ")"});
        case 1:
            return cat({"(- ", term(d), " ", term(d), ")"});
        case 2:
            return "(- " + term(d) + ")";
        case 3:
            return cat({"(* ", coefficient(), " ", term(d), ")"});
        case 4:
            // Real division only, by a numeral from 1 to 5, so it stays linear and never divides
            // by 0.
            if (logic_.arithmetic == Logic::REALS) {
                return cat({"(/ ", term(d), " ", std::to_string(below(5) + 1), ")"});
            }
            return cat({"(* ", term(d), " ", coefficient(), ")"});
        default:
            return term(0);
        }
    }

    // ---- Bit-vectors: terms of the script's width, changed and restored inside.

    std::string bv_constant(unsigned width) {
        std::uint64_t v = 0;
        // Zero, one and all ones each come one time in five; the rest are 64 random bits.
        switch (below(5)) {
        case 0:
            v = 0;
            break;
        case 1:
            v = 1;
            break;
        case 2:
            v = ~std::uint64_t(0);
            break;
        default:
            // Two statements fix which draw becomes the high half.
            v = std::uint64_t(rng_()) << 32;
            v |= rng_();
        }
        // Keeps the low bits: width 3 gives the mask 7. Width 64 skips this, as shifting a 64-bit
        // value by 64 is undefined.
        if (width < 64) {
            v &= (std::uint64_t(1) << width) - 1;
        }
        // A hexadecimal digit stands for four bits, so only widths divisible by 4 can be written
        // so. Leading zeros are kept because the number of digits fixes the width: 15 at width 12
        // is #x00f.
        if (width % 4 == 0 && one_in(3)) {
            static const char* const digits = "0123456789abcdef";
            std::string hex;
            for (unsigned i = width / 4; i > 0; --i) {
                hex += digits[(v >> (4 * (i - 1))) & 15];
            }
            return "#x" + hex;
        }
        if (one_in(3)) {
            std::string bin;
            for (unsigned i = width; i > 0; --i) {
                bin += ((v >> (i - 1)) & 1) ? '1' : '0';
            }
            return "#b" + bin;
        }
        return "(_ bv" + std::to_string(v) + " " + std::to_string(width) + ")";
    }

    std::string bv_term(int depth) { return term(depth); }

    // Whatever is built inside, the result must have exactly width_ bits, since operands, f, g and
    // the variables all have that one sort.
    std::string bv_term_of_width(int depth) {
        const unsigned k = width_;
        const std::string w = std::to_string(k);
        if (depth <= 0 || one_in(5)) {
            return one_in(3) ? bv_constant(k) : variable();
        }
        const int d = depth - 1;
        static const char* const cheap[] = {"bvadd", "bvsub",  "bvand", "bvor",   "bvxor", "bvnand",
                                            "bvnor", "bvxnor", "bvshl", "bvlshr", "bvashr"};
        static const char* const costly[] = {"bvmul",  "bvudiv", "bvurem",
                                             "bvsdiv", "bvsrem", "bvsmod"};
        if (logic_.uninterpreted_functions && one_in(4)) {
            return below(2) ? "(f " + bv_term(d) + ")"
                            : cat({"(g ", bv_term(d), " ", bv_term(d), ")"});
        }
        switch (below(10)) {
        case 0:
        case 1:
        case 2:
            return cat({std::string("("), cheap[below(11)], " ", bv_term(d), " ", bv_term(d), ")"});
        case 3: {
            // Products and quotients of two unknowns only on narrow words.
            const std::string divisor = k <= 12 ? bv_term(d) : bv_constant(k);
            return cat({std::string("("), costly[below(6)], " ", bv_term(d), " ", divisor, ")"});
        }
        case 4:
            return cat({std::string(below(2) ? "(bvnot " : "(bvneg "), bv_term(d), ")"});
        case 5:
            // The amount goes up to one more than the width: for 8 bits 0 to 9, so full turns and
            // amounts beyond the width occur too.
            return cat({std::string(below(2) ? "((_ rotate_left " : "((_ rotate_right "),
                        std::to_string(below(k + 2)), ") ", bv_term(d), ")"});
        case 6:
            return cat({"(ite ", formula(d), " ", bv_term(d), " ", bv_term(d), ")"});
        case 7: {
            // bvcomp yields one bit, which is the whole width here. The code below cannot serve
            // width 1, as below(k - 1) would take a remainder by 0.
            if (k == 1) {
                return cat({"(bvcomp ", bv_term(d), " ", bv_term(d), ")"});
            }
            // Takes the low bits and extends them back: at width 8 and low 3, extract 2 0 gives 3
            // bits and the extension adds 5.
            const unsigned low = 1 + below(k - 1);
            return cat({std::string(below(2) ? "((_ zero_extend " : "((_ sign_extend "),
                        std::to_string(k - low), ") ((_ extract ", std::to_string(low - 1), " 0) ",
                        bv_term(d), "))"});
        }
        case 8: {
            if (k == 1) {
                return cat({std::string(below(2) ? "(bvredor " : "(bvredand "), bv_term(d), ")"});
            }
            // The lower half is repeated: at width 8, extract 3 0 gives 4 bits, twice. An odd
            // width could not be made up this way.
            if (k % 2 == 0 && one_in(3)) {
                return "((_ repeat 2) ((_ extract " + std::to_string(k / 2 - 1) + " 0) " +
                       bv_term(d) + "))";
            }
            if (one_in(2)) {
                // Each of these operators yields one bit, so the extension by k - 1 restores the
                // width.
                const std::string inner =
                    one_in(3) ? cat({std::string(below(2) ? "bvredor " : "bvredand "), bv_term(d)})
                              : cat({"bvcomp ", bv_term(d), " ", bv_term(d)});
                return "((_ zero_extend " + std::to_string(k - 1) + ") (" + inner + "))";
            }
            // Upper bits of one term are joined to lower bits of another: at width 8 and cut 3,
            // bits 7 to 3 and 2 to 0 make 5 + 3 = 8. The cut is 1 to 7, so neither part is empty.
            const unsigned cut = 1 + below(k - 1);
            return cat({"(concat ((_ extract ", std::to_string(k - 1), " ", std::to_string(cut),
                        ") ", bv_term(d), ") ((_ extract ", std::to_string(cut - 1), " 0) ",
                        bv_term(d), "))"});
        }
        default:
            return bv_term(0);
        }
    }

    std::string bv_atom(int depth) {
        static const char* const comparisons[] = {"bvult", "bvule", "bvugt", "bvuge", "bvslt",
                                                  "bvsle", "bvsgt", "bvsge", "=",     "distinct"};
        return cat({std::string("("), comparisons[below(10)], " ", bv_term(depth), " ",
                    bv_term(depth), ")"});
    }

    // A reference, so the Logic must outlive the generator; an entry of the logics table does.
    const Logic& logic_;
    std::mt19937 rng_;
    Shape shape_;
    unsigned width_ = 8;
    int names_ = 0;
    // Numbers the l names of formulas and the t names of terms alike.
    int lets_ = 0;
    // Kept apart from the formulas, so that a reused text is always of the kind asked for.
    std::vector<std::string> terms_;
    std::vector<std::string> formulas_;
    // One pool for each enumerator of ArraySort; a new sort needs a larger array.
    std::vector<std::string> array_pools_[4];
};

} // namespace differential

#endif
