// Random expressions over Boolean, small integer and word variables, conjoined with assignments
// of their variables: the solver's answer through the encoder must be the value that a reference
// evaluator gives. Words are booleanised or, with native word support, bit-vectors for the
// solver's bit-vector theory; integers are answered where the solver decides them and refused
// otherwise, never answered wrongly.

#include "tests/addons/zentrov/enc/zent_enc_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Gen builds each expression twice over, as text for the parser and as a closure for the reference
// value, and ZentEncOracle compares the two. The kind decides which field of Value carries a
// variable's value, how assignments() enumerates it and how assignment_text() prints it.
enum class Kind { Bool, Int, Word };

struct Var {
    std::string name;
    Kind kind;
    int width;
    bool is_signed;
};

// The order matters: Gen picks Boolean variables from positions 0 and 1 and integers from 2 and 3,
// while words are found by searching for their width and signedness. A variable inserted near the
// front shifts those positions.
const std::vector<Var> VARS = {
    {"b0", Kind::Bool, 0, false}, {"b1", Kind::Bool, 0, false}, {"i0", Kind::Int, 0, false},
    {"i1", Kind::Int, 0, false},  {"u3", Kind::Word, 3, false}, {"u2", Kind::Word, 2, false},
    {"s3", Kind::Word, 3, true},  {"s1", Kind::Word, 1, true},
};

// One field is meaningful at a time, chosen by the type of the expression that produced the value;
// nothing here records which. Words are kept as raw bits, and their sign is applied where an
// operator depends on it.
struct Value {
    bool b = false;
    long long i = 0;
    uint64_t bits = 0;
};

using Env = std::map<std::string, Value>;

// The first case avoids shifting a 64-bit value by 64 or more, which C++ leaves undefined. A width
// of 0 gives 0, which the signed narrowing to one bit relies on.
uint64_t mask(int w) {
    return w >= 64 ? ~uint64_t{0} : (uint64_t{1} << w) - 1;
}
// Reads the low w bits as two's complement, for w of at least 1. With w = 3, bits 101 have the top
// bit set and give 5 - 8 = -3, while 011 stays 3.
long long signed_of(uint64_t bits, int w) {
    bits &= mask(w);
    return (bits >> (w - 1)) & 1 ? (long long)bits - (1LL << w) : (long long)bits;
}

// An expression with its text in the library's syntax and its value under an assignment.
struct Expr {
    std::string text;
    // Looks its variables up by name, so the assignment passed in must cover the names in vars.
    std::function<Value(const Env&)> eval;
    // Tells assignments() which variables to enumerate; a variable left out here would make eval
    // throw when it looks it up.
    std::set<std::string> vars;
};

// The three mutually recursive generators pass depth - 1 to their operands and choose a variable
// or constant once depth reaches 0, so recursion ends. The draws come from one engine, so adding
// or reordering a pick() changes what a given seed produces from there on.
class Gen {
public:
    explicit Gen(unsigned seed) : rng(seed) {}

    // Gives 0 to n - 1 inclusive, so n must be at least 1. The mapping from engine output to a
    // number is left to the standard library, so a seed may yield other expressions on another
    // platform.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    Expr var(const Var& v) {
        std::string n = v.name;
        return {n, [n](const Env& e) { return e.at(n); }, {n}};
    }

    Expr boolean(int depth, bool with_words, bool with_ints) {
        // Choices 7 and 8 are the comparisons, open just when words or integers are allowed. A
        // purely Boolean request stays within 0 to 6.
        int choice = depth <= 0 ? pick(2) : pick(with_words || with_ints ? 9 : 7);
        if (choice == 0) {
            return var(VARS[(size_t)pick(2)]);
        }
        if (choice == 1) {
            bool t = pick(2) == 1;
            return {t ? "TRUE" : "FALSE",
                    [t](const Env&) {
                        Value v;
                        v.b = t;
                        return v;
                    },
                    {}};
        }
        if (choice == 2) {
            Expr a = boolean(depth - 1, with_words, with_ints);
            return unary("!", a, [](Value x) {
                x.b = !x.b;
                return x;
            });
        }
        if (choice <= 5) {
            Expr a = boolean(depth - 1, with_words, with_ints);
            Expr b = boolean(depth - 1, with_words, with_ints);
            static const char* ops[] = {"&", "|", "xor", "->", "<->"};
            int op = pick(5);
            return binary(ops[op], a, b, [op](Value x, Value y) {
                Value r;
                switch (op) {
                case 0:
                    r.b = x.b && y.b;
                    break;
                case 1:
                    r.b = x.b || y.b;
                    break;
                case 2:
                    r.b = x.b != y.b;
                    break;
                case 3:
                    r.b = !x.b || y.b;
                    break;
                default:
                    r.b = x.b == y.b;
                }
                return r;
            });
        }
        if (choice == 6) {
            Expr c = boolean(depth - 1, with_words, with_ints);
            Expr a = boolean(depth - 1, with_words, with_ints);
            Expr b = boolean(depth - 1, with_words, with_ints);
            return ite(c, a, b);
        }
        // With one operand type allowed the choice is forced and no random number is drawn; with
        // both, a coin decides.
        bool use_words = with_words && (!with_ints || pick(2) == 0);
        static const char* rels[] = {"=", "!=", "<", "<=", ">", ">="};
        int rel = pick(6);
        if (use_words) {
            // Both operands share one width, 1 to 4, and one signedness. The other word cases keep
            // to widths 1 to 4 too, so constants, shifts and products stay far from the limits of
            // 64 bits.
            int w = 1 + pick(4);
            bool sg = pick(2) == 1;
            Expr a = word(depth - 1, w, sg);
            Expr b = word(depth - 1, w, sg);
            return binary(rels[rel], a, b, [rel, w, sg](Value x, Value y) {
                // The same bits order differently by sign: 111 against 001 at width 3 compares -1
                // with 1 when signed, but 7 with 1 when unsigned.
                long long l = sg ? signed_of(x.bits, w) : (long long)(x.bits & mask(w));
                long long r = sg ? signed_of(y.bits, w) : (long long)(y.bits & mask(w));
                return compare(rel, l, r);
            });
        }
        Expr a = integer(depth - 1);
        Expr b = integer(depth - 1);
        return binary(rels[rel], a, b, [rel](Value x, Value y) { return compare(rel, x.i, y.i); });
    }

    Expr integer(int depth) {
        int choice = depth <= 0 ? pick(2) : pick(7);
        if (choice == 0) {
            return var(VARS[(size_t)(2 + pick(2))]);
        }
        if (choice == 1) {
            // Constants range from -3 to 3.
            long long k = pick(7) - 3;
            return constant_int(k);
        }
        if (choice == 2) {
            Expr a = integer(depth - 1);
            return unary("-", a, [](Value x) {
                x.i = -x.i;
                return x;
            });
        }
        if (choice == 3 || choice == 4) {
            Expr a = integer(depth - 1);
            Expr b = integer(depth - 1);
            bool plus = choice == 3;
            return binary(plus ? "+" : "-", a, b, [plus](Value x, Value y) {
                Value r;
                r.i = plus ? x.i + y.i : x.i - y.i;
                return r;
            });
        }
        if (choice == 5) {
            Expr a = integer(depth - 1);
            // The draw gives -2 to 2 and 0 is replaced by 3, so the right operand is one of -2,
            // -1, 1, 2 and 3. Division by zero cannot arise, and multiplication always has a
            // constant factor, which keeps the arithmetic linear.
            long long k = pick(5) - 2;
            if (k == 0) {
                k = 3;
            }
            Expr c = constant_int(k);
            bool times = pick(2) == 0;
            return binary(times ? "*" : "/", a, c, [times](Value x, Value y) {
                Value r;
                r.i = times ? x.i * y.i : x.i / y.i; // C++ division rounds toward zero
                return r;
            });
        }
        // The condition may compare integers but holds no words, so an integer expression never
        // brings words into a run that excluded them.
        Expr c = boolean(depth - 1, false, true);
        Expr a = integer(depth - 1);
        Expr b = integer(depth - 1);
        return ite(c, a, b);
    }

    // Returns a word of exactly width w and signedness sg. Some choices do not fit each type and
    // fall through: 8 at width 1 becomes a conditional, while 9 and 10 become a sign cast when
    // they cannot be a concatenation or a bit selection.
    Expr word(int depth, int w, bool sg) {
        int choice = depth <= 0 ? pick(2) : pick(12);
        if (choice == 0) {
            for (const Var& v : VARS) {
                // The coin is tossed just for a variable of the right type. When none matches, as
                // at width 4, or the toss fails, the code goes on to a constant.
                if (v.kind == Kind::Word && v.width == w && v.is_signed == sg && pick(2) == 0) {
                    return var(v);
                }
            }
            choice = 1;
        }
        if (choice == 1) {
            uint64_t bits = (uint64_t)pick(1 << w);
            std::string digits;
            for (int i = w - 1; i >= 0; --i) {
                digits += ((bits >> i) & 1) ? '1' : '0';
            }
            // The text spells out each bit with the width in front: the unsigned value 5 at width
            // 3 becomes 0ub3_101.
            std::string text = std::string(sg ? "0sb" : "0ub") + std::to_string(w) + "_" + digits;
            return {text,
                    [bits](const Env&) {
                        Value v;
                        v.bits = bits;
                        return v;
                    },
                    {}};
        }
        if (choice <= 3) {
            Expr a = word(depth - 1, w, sg);
            bool neg = choice == 2;
            return unary(neg ? "-" : "!", a, [neg, w](Value x) {
                // Negation is complement plus one, cut back to w bits. At width 3, 001 becomes
                // 111, and 100 maps to itself because +4 has no signed 3-bit form.
                x.bits = (neg ? (~x.bits + 1) : ~x.bits) & mask(w);
                return x;
            });
        }
        if (choice <= 5) {
            Expr a = word(depth - 1, w, sg);
            Expr b = word(depth - 1, w, sg);
            static const char* ops[] = {"+", "-", "*", "&", "|", "xor"};
            int op = pick(6);
            return binary(ops[op], a, b, [op, w](Value x, Value y) {
                Value r;
                switch (op) {
                case 0:
                    r.bits = x.bits + y.bits;
                    break;
                case 1:
                    r.bits = x.bits - y.bits;
                    break;
                case 2:
                    r.bits = x.bits * y.bits;
                    break;
                case 3:
                    r.bits = x.bits & y.bits;
                    break;
                case 4:
                    r.bits = x.bits | y.bits;
                    break;
                default:
                    r.bits = x.bits ^ y.bits;
                }
                // One mask after the switch gives wrap-around for signed and unsigned words alike,
                // since the low bits of these operations do not depend on the sign. At width 3, 6
                // * 3 = 18 becomes 2.
                r.bits &= mask(w);
                return r;
            });
        }
        if (choice == 6) {
            Expr a = word(depth - 1, w, sg);
            // The distance runs from 0 to w inclusive, so shifting out the whole word is exercised
            // as well.
            int k = pick(w + 1);
            bool left = pick(2) == 0;
            Expr r{"(" + a.text + (left ? " << " : " >> ") + std::to_string(k) + ")", nullptr,
                   a.vars};
            // The operand's evaluator is copied, because the new closure outlives the local
            // expression it came from.
            auto f = a.eval;
            r.eval = [f, k, left, w, sg](const Env& e) {
                Value x = f(e);
                if (left) {
                    x.bits = k >= w ? 0 : (x.bits << k) & mask(w);
                } else if (sg) {
                    // A signed right shift copies the sign bit in: at width 3, 100 shifted by 1 is
                    // -4 >> 1 = -2, or 110. A shift by the full width leaves all ones for a
                    // negative word and zero otherwise. This needs >> on a negative number to be
                    // arithmetic, which C++ guarantees from C++20.
                    long long s = signed_of(x.bits, w);
                    x.bits = (uint64_t)(k >= w ? (s < 0 ? -1 : 0) : s >> k) & mask(w);
                } else {
                    x.bits = k >= w ? 0 : (x.bits & mask(w)) >> k;
                }
                return x;
            };
            return r;
        }
        if (choice == 7) {
            // resize from another width: the sign bit and low bits, or an extension
            int from = 1 + pick(4);
            Expr a = word(depth - 1, from, sg);
            Expr r{"resize(" + a.text + ", " + std::to_string(w) + ")", nullptr, a.vars};
            auto f = a.eval;
            r.eval = [f, from, w, sg](const Env& e) {
                Value x = f(e);
                uint64_t bits = x.bits & mask(from);
                if (w >= from) {
                    // Widening repeats the sign bit for signed words and fills with zeros for
                    // unsigned ones: 101 from 3 to 4 bits gives 1101 or 0101. Equal widths leave
                    // the bits unchanged.
                    x.bits = sg ? (uint64_t)signed_of(bits, from) & mask(w) : bits;
                } else if (sg) {
                    // Signed narrowing keeps the sign instead of just cutting: 1001 from 4 to 2
                    // bits has sign 1 and low bit 1, giving 11, where plain truncation would give
                    // 01.
                    uint64_t sign = (bits >> (from - 1)) & 1;
                    x.bits = (sign << (w - 1)) | (bits & mask(w - 1));
                } else {
                    x.bits = bits & mask(w);
                }
                return x;
            };
            return r;
        }
        if (choice == 8 && w > 1) {
            // The operand has w - k bits, at least 1, so that adding k bits gives exactly w.
            int k = 1 + pick(w - 1);
            Expr a = word(depth - 1, w - k, sg);
            Expr r{"extend(" + a.text + ", " + std::to_string(k) + ")", nullptr, a.vars};
            auto f = a.eval;
            int from = w - k;
            r.eval = [f, from, w, sg](const Env& e) {
                Value x = f(e);
                x.bits = sg ? (uint64_t)signed_of(x.bits, from) & mask(w) : x.bits & mask(from);
                return x;
            };
            return r;
        }
        if (choice == 9 && !sg && w > 1) {
            // The two widths are each at least 1 and add up to w. With high = 2 and low = 1,
            // joining 10 and 1 gives (2 << 1) | 1 = 101.
            int high = 1 + pick(w - 1);
            Expr a = word(depth - 1, high, false);
            Expr b = word(depth - 1, w - high, false);
            int low = w - high;
            return binary("::", a, b, [low](Value x, Value y) {
                Value r;
                r.bits = (x.bits << low) | (y.bits & mask(low));
                return r;
            });
        }
        if (choice == 10 && !sg) {
            // The source is w to 4 bits wide, and low leaves room for w bits above it. Taking bits
            // 2 to 1 of 1011 shifts right by 1 and masks with 11, giving 01. The result is
            // unsigned whichever signedness the source has.
            int from = w + pick(5 - w > 0 ? 5 - w : 1);
            int low = pick(from - w + 1);
            Expr a = word(depth - 1, from, pick(2) == 1);
            Expr r{a.text + "[" + std::to_string(low + w - 1) + ":" + std::to_string(low) + "]",
                   nullptr, a.vars};
            auto f = a.eval;
            r.eval = [f, low, w](const Env& e) {
                Value x = f(e);
                x.bits = (x.bits >> low) & mask(w);
                return x;
            };
            return r;
        }
        if (choice == 10 || choice == 9) {
            // A cast changes the type and leaves the bits alone, so the operand's evaluator is
            // reused as it is: 111 is 7 as an unsigned operand and -1 once cast to signed.
            Expr a = word(depth - 1, w, !sg);
            Expr r{std::string(sg ? "signed(" : "unsigned(") + a.text + ")", a.eval, a.vars};
            return r;
        }
        Expr c = boolean(depth - 1, true, false);
        Expr a = word(depth - 1, w, sg);
        Expr b = word(depth - 1, w, sg);
        return ite(c, a, b);
    }

private:
    static Value compare(int rel, long long l, long long r) {
        Value v;
        switch (rel) {
        case 0:
            v.b = l == r;
            break;
        case 1:
            v.b = l != r;
            break;
        case 2:
            v.b = l < r;
            break;
        case 3:
            v.b = l <= r;
            break;
        case 4:
            v.b = l > r;
            break;
        default:
            v.b = l >= r;
        }
        return v;
    }
    // Negative constants carry parentheses, so subtracting -2 is written as "- (-2)" rather than
    // two adjacent minus signs.
    static Expr constant_int(long long k) {
        return {k < 0 ? "(" + std::to_string(k) + ")" : std::to_string(k),
                [k](const Env&) {
                    Value v;
                    v.i = k;
                    return v;
                },
                {}};
    }
    static Expr unary(const char* op, const Expr& a, std::function<Value(Value)> f) {
        auto g = a.eval;
        return {std::string(op) + "(" + a.text + ")", [g, f](const Env& e) { return f(g(e)); },
                a.vars};
    }
    // Merges the variables of both operands, so that an assignment built from the result covers
    // either side.
    static Expr binary(const char* op, const Expr& a, const Expr& b,
                       std::function<Value(Value, Value)> f) {
        auto g = a.eval;
        auto h = b.eval;
        std::set<std::string> vars = a.vars;
        vars.insert(b.vars.begin(), b.vars.end());
        return {"(" + a.text + " " + op + " " + b.text + ")",
                [g, h, f](const Env& e) { return f(g(e), h(e)); }, vars};
    }
    // Just the selected branch is evaluated, but the variables of both branches are recorded,
    // since the condition can go either way between assignments.
    static Expr ite(const Expr& c, const Expr& a, const Expr& b) {
        auto fc = c.eval;
        auto fa = a.eval;
        auto fb = b.eval;
        std::set<std::string> vars = c.vars;
        vars.insert(a.vars.begin(), a.vars.end());
        vars.insert(b.vars.begin(), b.vars.end());
        return {"(" + c.text + " ? " + a.text + " : " + b.text + ")",
                [fc, fa, fb](const Env& e) { return fc(e).b ? fa(e) : fb(e); }, vars};
    }

    std::mt19937 rng;
};

// A test declares the variables, sets the word option and then calls run(), in that order, because
// run() creates the encoder and the first encoder commits the model.
class ZentEncOracle : public ZentEncEnv {
public:
    void declare_all() {
        for (const Var& v : VARS) {
            switch (v.kind) {
            case Kind::Bool:
                state_var(v.name, boolean());
                break;
            case Kind::Int:
                state_var(v.name, integer());
                break;
            case Kind::Word:
                state_var(v.name, word(v.width, v.is_signed));
                break;
            }
        }
        // An enumeration makes the encoder booleanise finite-domain predicates.
        state_var("e", symbols({"ea", "eb", "ec"}));
    }

    // Every assignment of the expression's variables (a sample of at most limit of them).
    std::vector<Env> assignments(const std::set<std::string>& names, std::mt19937& rng,
                                 size_t limit) {
        // Starting from one empty assignment makes the product below work, and gives an expression
        // without variables exactly one assignment to be checked under.
        std::vector<Env> all(1);
        for (const Var& v : VARS) {
            if (names.count(v.name) == 0) {
                continue;
            }
            std::vector<Value> values;
            if (v.kind == Kind::Bool) {
                for (int b = 0; b < 2; ++b) {
                    Value x;
                    x.b = b == 1;
                    values.push_back(x);
                }
            } else if (v.kind == Kind::Int) {
                // The model's integers are unbounded, so a small range around zero stands for
                // them, with both signs present for the rounding of division.
                for (int i = -2; i <= 2; ++i) {
                    Value x;
                    x.i = i;
                    values.push_back(x);
                }
            } else {
                for (uint64_t bits = 0; bits < (uint64_t{1} << v.width); ++bits) {
                    Value x;
                    x.bits = bits;
                    values.push_back(x);
                }
            }
            std::vector<Env> next;
            // Extends each partial assignment by each value of this variable. An expression over
            // b0 and u3 ends with 2 * 8 = 16 assignments.
            for (const Env& e : all) {
                for (const Value& x : values) {
                    Env copy = e;
                    copy[v.name] = x;
                    next.push_back(copy);
                }
            }
            all.swap(next);
        }
        // Shuffling before the cut makes the kept part a random sample; otherwise it would hold
        // the early variables at their first values.
        std::shuffle(all.begin(), all.end(), rng);
        if (all.size() > limit) {
            all.resize(limit);
        }
        return all;
    }

    std::string assignment_text(const Env& e) {
        // The leading TRUE lets each conjunct start with " & " and keeps the text well formed with
        // no variables. For b0 false, i0 = -2 and s3 = 101 it gives: TRUE & !b0 & i0 = (-2) & s3 =
        // 0sb3_101.
        std::string text = "TRUE";
        for (const auto& [name, value] : e) {
            // Value does not say which field is in use, so the declaration is looked up by name.
            // It is found because assignments() takes its names from the same table.
            const Var* v = nullptr;
            for (const Var& candidate : VARS) {
                if (candidate.name == name) {
                    v = &candidate;
                }
            }
            text += " & ";
            if (v->kind == Kind::Bool) {
                text += value.b ? name : "!" + name;
            } else if (v->kind == Kind::Int) {
                text +=
                    name + " = " +
                    (value.i < 0 ? "(" + std::to_string(value.i) + ")" : std::to_string(value.i));
            } else {
                std::string digits;
                for (int i = v->width - 1; i >= 0; --i) {
                    digits += ((value.bits >> i) & 1) ? '1' : '0';
                }
                text += name + " = " + (v->is_signed ? "0sb" : "0ub") + std::to_string(v->width) +
                        "_" + digits;
            }
        }
        return text;
    }

    // Counts solver problems, one per expression and assignment, not expressions.
    struct Tally {
        int sat = 0;
        int unsat = 0;
        int refused = 0;
    };

    // Checks count expressions under assignments of their variables.
    Tally run(unsigned seed, int count, bool with_words, bool with_ints, size_t limit) {
        Gen gen(seed);
        // A second engine with the same seed draws the samples, so changing the limit does not
        // alter which expressions gen produces.
        std::mt19937 rng(seed);
        // One encoder serves the whole run, so the problems also check that nothing leaks from one
        // backtrack point into the next.
        ZentEnc_ptr enc = encoder();
        Tally tally;
        for (int n = 0; n < count; ++n) {
            Expr e = gen.boolean(1 + gen.pick(4), with_words, with_ints);
            node_ptr parsed = parse(e.text);
            if (parsed == nullptr) {
                ADD_FAILURE() << "unparsed: " << e.text;
                continue;
            }
            for (const Env& a : assignments(e.vars, rng, limit)) {
                // The assignment fixes each variable of the expression, so the conjunction is
                // satisfiable exactly when the expression evaluates to true under it.
                std::string text = "(" + e.text + ") & " + assignment_text(a);
                bool expected = e.eval(a).b;
                // Neither solver answer compared below is -1, so a value left unset cannot pass
                // for a real answer.
                int answer = -1;
                std::string error = error_of([&] { answer = solve_under(enc, parse(text)); });
                if (error == "no error") {
                    EXPECT_EQ(expected ? 1 : 0, answer) << text;
                    (answer == 1 ? tally.sat : tally.unsat) += 1;
                    continue;
                }
                error += zent_last_error_message(ZentEnc_get_environment(enc));
                // An error leaves solve_under() before its pop, so the failed problem's assertions
                // are cleared here; otherwise they would be conjoined with the next problem.
                ZentEnc_reset_assertions(enc);
                // Refusals only of satisfiable problems once integers took part: the solver
                // gives no integer model yet.
                EXPECT_TRUE(with_ints && expected &&
                            error.find("Solver replied UNKNOWN") != std::string::npos)
                    << text << "\n"
                    << error;
                ++tally.refused;
            }
        }
        return tally;
    }
};

TEST_F(ZentEncOracle, BooleanAndBooleanisedWordExpressions) {
    declare_all();
    OptsHandler_set_bool_option_value(opts, "zent_native_word_support", false);
    for (unsigned seed : {1u, 2u}) {
        Tally tally = run(seed, 25, true, false, 24);
        // Without integers no refusal is accepted.
        EXPECT_EQ(0, tally.refused) << "seed " << seed;
        // The lower bounds on both answers keep the test from passing on trivial expressions
        // alone. A run poses at most 25 * 24 = 600 problems.
        EXPECT_GT(tally.sat, 20) << "seed " << seed;
        EXPECT_GT(tally.unsat, 20) << "seed " << seed;
    }
}

TEST_F(ZentEncOracle, NativeWordExpressions) {
    declare_all();
    // The word grammar and limits match the booleanised test, but other seeds are used, so the two
    // tests do not pose the same series of problems.
    OptsHandler_set_bool_option_value(opts, "zent_native_word_support", true);
    for (unsigned seed : {3u, 4u}) {
        Tally tally = run(seed, 25, true, false, 24);
        EXPECT_EQ(0, tally.refused) << "seed " << seed;
        EXPECT_GT(tally.sat, 20) << "seed " << seed;
        EXPECT_GT(tally.unsat, 20) << "seed " << seed;
    }
}

TEST_F(ZentEncOracle, IntegerExpressions) {
    declare_all();
    OptsHandler_set_bool_option_value(opts, "zent_native_word_support", false);
    Tally tally = run(7, 25, false, true, 16);
    // Just the unsatisfiable count has a lower bound: satisfiable integer problems may be refused,
    // so the number answered is not fixed by the expressions, while a refused unsatisfiable one
    // already fails inside run().
    EXPECT_GT(tally.unsat, 20);
}

} // namespace
