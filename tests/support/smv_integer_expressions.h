#ifndef TESTS_SUPPORT_SMV_INTEGER_EXPRESSIONS_H
#define TESTS_SUPPORT_SMV_INTEGER_EXPRESSIONS_H

// Random literal-only integer expressions of the SMV language and their exact values in GMP, as
// the library's folding must find them: unary and binary minus, +, *, / and mod with negative
// operands, conditionals over comparisons, and literals up to the limit the SMV reader accepts,
// with a few beyond it. The library's integers are 32-bit: an operation whose exact result is
// beyond that range, or whose divisor is zero, has no value, and the oracle says which message
// the library reports for it.
//
// Two readings of an expression:
// - folding by the simplifying constructors (the reader's constant resolution): every operand is
//   folded, so any operation without a value makes the whole expression an error, with the
//   message of one of those operations; division rounds toward zero, the remainder has the sign of
//   the dividend;
// - the constant operators of the BDD encoding: a conditional takes the value of the branch its
//   condition picks and nothing of the other one, a failure is that of the left operand first,
//   and without use_ansi_c_div_op the quotient rounded toward zero is decreased by one where the
//   remainder is negative, the remainder then increased by the divisor.

#include <gmp.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace smv_integers {

enum class Op {
    LITERAL,
    NEGATE,
    PLUS,
    MINUS,
    TIMES,
    DIVIDE,
    MOD,
    LT,
    LE,
    GT,
    GE,
    EQUAL,
    NOT_EQUAL,
    // condition ? then : else, written as such or as a case.
    CONDITIONAL,
};

struct Node {
    Op op;
    std::string digits; // of a literal, as written
    int child[3];
    bool as_case; // a conditional written case ... esac
};

// An integer of GMP, released with its scope.
class Exact {
public:
    Exact() { mpz_init(z_); }
    explicit Exact(const std::string& digits) { mpz_init_set_str(z_, digits.c_str(), 10); }
    Exact(const Exact& other) { mpz_init_set(z_, other.z_); }
    Exact& operator=(const Exact& other) {
        mpz_set(z_, other.z_);
        return *this;
    }
    ~Exact() { mpz_clear(z_); }
    mpz_ptr get() { return z_; }
    mpz_srcptr get() const { return z_; }
    bool is_int32() const {
        return mpz_cmp_si(z_, INT32_MIN) >= 0 && mpz_cmp_si(z_, INT32_MAX) <= 0;
    }
    int32_t to_int32() const { return (int32_t)mpz_get_si(z_); }
    std::string text() const {
        char* printed = mpz_get_str(nullptr, 10, z_);
        std::string result = printed;
        void (*release)(void*, size_t);
        mp_get_memory_functions(nullptr, nullptr, &release);
        release(printed, result.size() + 1);
        return result;
    }

private:
    mpz_t z_;
};

// The value of a node: an integer or a truth value, or none with the message of the failure.
struct Outcome {
    bool ok = true;
    bool truth = false;
    Exact value;
    std::string failure;
};

inline const char* operator_text(Op op) {
    switch (op) {
    case Op::PLUS:
        return "+";
    case Op::MINUS:
        return "-";
    case Op::TIMES:
        return "*";
    case Op::DIVIDE:
        return "/";
    case Op::MOD:
        return "mod";
    case Op::LT:
        return "<";
    case Op::LE:
        return "<=";
    case Op::GT:
        return ">";
    case Op::GE:
        return ">=";
    case Op::EQUAL:
        return "=";
    case Op::NOT_EQUAL:
        return "!=";
    default:
        return "?";
    }
}

// The report of the constructors names the operation, the failure of the constant operators
// the operator.
inline std::string overflow_message(Op op, const Exact& a, const Exact& b, bool with_operands) {
    std::string operation;
    if (!with_operands) {
        operation =
            std::string("a result of ") + (op == Op::NEGATE ? "- (unary)" : operator_text(op));
    } else if (op == Op::NEGATE) {
        operation = "-(" + a.text() + ")";
    } else {
        operation = a.text() + " " + operator_text(op) + " " + b.text();
    }
    return "Integer overflow: " + operation + " is outside -2147483648..2147483647";
}

class Expressions {
public:
    explicit Expressions(uint32_t seed) : rng_(seed) {}

    // A new integer expression of at most the depth, in place of the last one; its root.
    int make(int depth) {
        nodes_.clear();
        return integer(depth);
    }

    const Node& node(int i) const { return nodes_[i]; }

    std::string text(int i) const {
        const Node& n = nodes_[i];
        switch (n.op) {
        case Op::LITERAL:
            return n.digits;
        case Op::NEGATE: {
            const Node& operand = nodes_[n.child[0]];
            return "-" +
                   (operand.op == Op::LITERAL ? operand.digits : "(" + text(n.child[0]) + ")");
        }
        case Op::CONDITIONAL:
            if (n.as_case) {
                return "case " + text(n.child[0]) + " : " + text(n.child[1]) +
                       "; TRUE : " + text(n.child[2]) + "; esac";
            }
            return "(" + text(n.child[0]) + " ? " + text(n.child[1]) + " : " + text(n.child[2]) +
                   ")";
        default:
            return "(" + text(n.child[0]) + " " + operator_text(n.op) + " " + text(n.child[1]) +
                   ")";
        }
    }

    // The first literal, left to right, that the reader refuses (beyond 2147483647); empty when
    // there is none.
    std::string refused_literal(int i) const {
        const Node& n = nodes_[i];
        if (n.op == Op::LITERAL) {
            return Exact(n.digits).is_int32() ? "" : n.digits;
        }
        for (int c : n.child) {
            if (c >= 0) {
                std::string found = refused_literal(c);
                if (!found.empty()) {
                    return found;
                }
            }
        }
        return "";
    }

    // The constructors' reading; failures gets the messages of the operations without a value
    // whose operands have one.
    Outcome folded(int i, std::set<std::string>* failures) const {
        const Node& n = nodes_[i];
        if (n.op == Op::LITERAL) {
            return literal(n);
        }
        Outcome operands[3];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            if (n.child[k] >= 0) {
                operands[k] = folded(n.child[k], failures);
                ok = ok && operands[k].ok;
            }
        }
        if (!ok) {
            Outcome none;
            none.ok = false;
            return none;
        }
        if (n.op == Op::CONDITIONAL) {
            return operands[0].truth ? operands[1] : operands[2];
        }
        Outcome result = apply(n.op, operands[0], operands[1], true, true);
        if (!result.ok) {
            failures->insert(result.failure);
        }
        return result;
    }

    // The constant operators' reading.
    Outcome evaluated(int i, bool ansi_division) const {
        const Node& n = nodes_[i];
        if (n.op == Op::LITERAL) {
            return literal(n);
        }
        if (n.op == Op::CONDITIONAL) {
            Outcome condition = evaluated(n.child[0], ansi_division);
            if (!condition.ok) {
                return condition;
            }
            return evaluated(n.child[condition.truth ? 1 : 2], ansi_division);
        }
        Outcome left = evaluated(n.child[0], ansi_division);
        if (n.op == Op::NEGATE) {
            return left.ok ? apply(n.op, left, left, ansi_division, false) : left;
        }
        Outcome right = evaluated(n.child[1], ansi_division);
        if (!left.ok) {
            return left;
        }
        if (!right.ok) {
            return right;
        }
        return apply(n.op, left, right, ansi_division, false);
    }

private:
    static Outcome literal(const Node& n) {
        Outcome result;
        result.value = Exact(n.digits);
        return result;
    }

    // op over operands that have values.
    static Outcome apply(Op op, const Outcome& a, const Outcome& b, bool ansi_division,
                         bool with_operands) {
        Outcome result;
        const mpz_srcptr x = a.value.get();
        const mpz_srcptr y = b.value.get();
        switch (op) {
        case Op::LT:
        case Op::LE:
        case Op::GT:
        case Op::GE:
        case Op::EQUAL:
        case Op::NOT_EQUAL: {
            const int c = mpz_cmp(x, y);
            result.truth = op == Op::LT      ? c < 0
                           : op == Op::LE    ? c <= 0
                           : op == Op::GT    ? c > 0
                           : op == Op::GE    ? c >= 0
                           : op == Op::EQUAL ? c == 0
                                             : c != 0;
            return result;
        }
        case Op::NEGATE:
            mpz_neg(result.value.get(), x);
            break;
        case Op::PLUS:
            mpz_add(result.value.get(), x, y);
            break;
        case Op::MINUS:
            mpz_sub(result.value.get(), x, y);
            break;
        case Op::TIMES:
            mpz_mul(result.value.get(), x, y);
            break;
        case Op::DIVIDE:
        case Op::MOD: {
            if (mpz_sgn(y) == 0) {
                result.ok = false;
                result.failure = "Division by zero";
                return result;
            }
            Exact quotient;
            Exact remainder;
            mpz_tdiv_qr(quotient.get(), remainder.get(), x, y);
            if (!ansi_division && mpz_sgn(remainder.get()) < 0) {
                mpz_sub_ui(quotient.get(), quotient.get(), 1);
                mpz_add(remainder.get(), remainder.get(), y);
            }
            result.value = op == Op::DIVIDE ? quotient : remainder;
            break;
        }
        default:
            break;
        }
        if (!result.value.is_int32()) {
            result.ok = false;
            result.failure = overflow_message(op, a.value, b.value, with_operands);
        }
        return result;
    }

    int add(Node n) {
        nodes_.push_back(n);
        return (int)nodes_.size() - 1;
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::string literal_digits() {
        static const char* const boundaries[] = {
            "0",          "1",          "2",          "3",          "7",
            "10",         "46340",      "46341",      "65535",      "65536",
            "1073741823", "1073741824", "2147483646", "2147483647", "0002147483647",
        };
        static const char* const beyond[] = {
            "2147483648",           "4294967296",    "9223372036854775808",
            "99999999999999999999", "0002147483648",
        };
        const int kind = pick(200);
        if (kind == 0) {
            return beyond[pick(sizeof beyond / sizeof beyond[0])];
        }
        if (kind < 90) {
            return boundaries[pick(sizeof boundaries / sizeof boundaries[0])];
        }
        if (kind < 150) {
            return std::to_string(pick(20));
        }
        return std::to_string(std::uniform_int_distribution<int32_t>(0, INT32_MAX)(rng_));
    }

    int integer(int depth) {
        if (depth == 0 || pick(4) == 0) {
            return add(Node{Op::LITERAL, literal_digits(), {-1, -1, -1}, false});
        }
        const int kind = pick(14);
        if (kind < 2) {
            const int operand = integer(depth - 1);
            return add(Node{Op::NEGATE, "", {operand, -1, -1}, false});
        }
        if (kind < 3) {
            const int condition = comparison(depth - 1);
            const int then_value = integer(depth - 1);
            const int else_value = integer(depth - 1);
            return add(
                Node{Op::CONDITIONAL, "", {condition, then_value, else_value}, pick(2) == 0});
        }
        static const Op binary[] = {Op::PLUS, Op::MINUS, Op::TIMES, Op::DIVIDE, Op::MOD};
        const Op op = binary[(kind - 3) % 5];
        const int left = integer(depth - 1);
        const int right = integer(depth - 1);
        return add(Node{op, "", {left, right, -1}, false});
    }

    int comparison(int depth) {
        static const Op comparisons[] = {Op::LT, Op::LE, Op::GT, Op::GE, Op::EQUAL, Op::NOT_EQUAL};
        const Op op = comparisons[pick(6)];
        const int left = integer(depth);
        const int right = integer(depth);
        return add(Node{op, "", {left, right, -1}, false});
    }

    std::mt19937 rng_;
    std::vector<Node> nodes_;
};

} // namespace smv_integers

#endif
