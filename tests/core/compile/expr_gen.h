/*
 * Random expression texts are built so that they are well typed by construction, and a matching
 * model declares the variables they mention. The Boolean, word, enumeration and integer generators
 * call one another with a depth one lower each time and fall back to leaves at zero, so generation
 * ends. Choices are drawn from one engine seeded by the caller. Rotations leave through a
 * callback, which can declare a DEFINE in the model and hand back its name for use in the text.
 * The names and widths used in the texts must therefore stay in step with what SetUp declares.
 */
#ifndef TESTS_CORE_COMPILE_EXPR_GEN_H
#define TESTS_CORE_COMPILE_EXPR_GEN_H

// Random well-typed expression texts over Booleans a, b, c, words u1..u4 and s1..s4 (unsigned
// and signed), a 2-bit amount k2, an enumeration e of red, green and blue, and a range r of 0..3.

#include "tests/core/compile/booleanize_env.h"

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Widths run from 1 to 4, because u1 to u4 and s1 to s4 are the only word variables declared.
struct WordType {
    int width;
    bool is_signed;
};

// Text of random expressions of a requested type.
class ExprGen {
public:
    // Rotations have no text form: `rotation` names a DEFINE whose body is the rotation node.
    ExprGen(unsigned seed, std::function<std::string(bool, std::string, std::string)> rotation)
        : rng_(seed), rotation_(std::move(rotation)) {}

    std::string boolean(int depth) {
        if (depth <= 0) {
            return pick({"a", "b", "c", "TRUE", "FALSE"});
        }
        // Three of the sixteen values, 13 to 15, have no case of their own and only lower the
        // depth. Word comparisons get three cases, so they come up more often than the other
        // forms.
        switch (below(16)) {
        case 0:
            return "!(" + boolean(depth - 1) + ")";
        case 1:
            return "(" + boolean(depth - 1) + " " +
                   pick({"&", "|", "xor", "xnor", "->", "<->", "=", "!="}) + " " +
                   boolean(depth - 1) + ")";
        case 2:
        case 3:
        case 4: {
            // The type is drawn once and used for both sides, since the operands of a comparison
            // have to agree in width and sign.
            WordType t = word_type();
            return "(" + word(t, depth - 1) + " " + pick({"=", "!=", "<", ">", "<=", ">="}) + " " +
                   word(t, depth - 1) + ")";
        }
        case 5:
            return "(" + enumeration(depth - 1) + " " + pick({"=", "!="}) + " " +
                   enumeration(depth - 1) + ")";
        case 6:
            return "(" + integer(depth - 1) + " " + pick({"=", "!=", "<", ">", "<=", ">="}) + " " +
                   integer(depth - 1) + ")";
        case 7:
            return "case " + boolean(depth - 1) + " : " + boolean(depth - 1) + "; " +
                   boolean(depth - 1) + " : " + boolean(depth - 1) + "; " +
                   optional_default(depth) + "esac";
        case 8:
            return "(" + boolean(depth - 1) + " ? " + boolean(depth - 1) + " : " +
                   boolean(depth - 1) + ")";
        case 9: {
            // Selecting the single bit bit:bit gives an unsigned word of width 1, even from a
            // signed operand, so it is compared with an unsigned one-bit constant.
            WordType t = word_type();
            int bit = below(t.width);
            return "(" + word(t, depth - 1) + "[" + std::to_string(bit) + ":" +
                   std::to_string(bit) + "] = " + constant({1, false}) + ")";
        }
        case 10:
            return "bool(" + word({1, false}, depth - 1) + ")";
        case 11:
            // Three conditions can give a count of 0 to 3, which is the range of below(4).
            return "(count(" + boolean(depth - 1) + ", " + boolean(depth - 1) + ", " +
                   boolean(depth - 1) + ") = " + std::to_string(below(4)) + ")";
        case 12:
            // The number compared with runs from -4 to 4, so signed words meet negative values as
            // well.
            return "(toint(" + word(word_type(), depth - 1) + ") " + pick({"=", "<"}) + " " +
                   std::to_string(below(9) - 4) + ")";
        default:
            return boolean(depth - 1);
        }
    }

    std::string word(WordType t, int depth) {
        // Even with depth left, one draw in five ends in a leaf, which varies the size of the
        // texts. A third of the leaves are constants.
        if (depth <= 0 || below(5) == 0) {
            return below(3) == 0 ? constant(t) : variable(t);
        }
        std::string w = t.is_signed ? "s" : "u";
        switch (below(17)) {
        case 0:
            return "(" + pick({"!", "-"}) + word(t, depth - 1) + ")";
        case 1:
        case 2:
            return "(" + word(t, depth - 1) + " " +
                   pick({"&", "|", "xor", "xnor", "->", "<->", "+", "-", "*", "/", "mod"}) + " " +
                   word(t, depth - 1) + ")";
        case 3:
            return "(" + word(t, depth - 1) + " " + pick({"<<", ">>"}) + " " + shift_amount(t) +
                   ")";
        case 4:
            return rotation_(coin(), word(t, depth - 1), shift_amount(t));
        case 5:
            // A concatenation is unsigned whatever the signs of its parts, and it needs at least
            // one bit on each side. For width 4 and a left part of 3, the right part gets 1. Other
            // types fall through to a plain word of the same type.
            if (!t.is_signed && t.width >= 2) {
                int left = 1 + below(t.width - 1);
                return "(" + word({left, coin()}, depth - 1) +
                       " :: " + word({t.width - left, coin()}, depth - 1) + ")";
            }
            return word(t, depth - 1);
        case 6:
            if (!t.is_signed) {
                // The operand is at least as wide as the result and at most 4 bits. For a result
                // of width 2 from a 4-bit operand, low is 0, 1 or 2, and low 2 gives the selection
                // [3:2].
                int from = t.width + below(5 - t.width);
                int low = below(from - t.width + 1);
                return word({from, coin()}, depth - 1) + "[" + std::to_string(low + t.width - 1) +
                       ":" + std::to_string(low) + "]";
            }
            return word(t, depth - 1);
        case 7:
            if (t.width >= 2) {
                // The operand is narrower by at least one bit, and the difference is the number of
                // bits to add: from 1 to 4 the text ends in 3.
                int from = 1 + below(t.width - 1);
                return "extend(" + word({from, t.is_signed}, depth - 1) + ", " +
                       std::to_string(t.width - from) + ")";
            }
            return word(t, depth - 1);
        case 8:
            return "resize(" + word({1 + below(4), t.is_signed}, depth - 1) + ", " +
                   std::to_string(t.width) + ")";
        case 9:
            // A cast only changes the sign, so the operand has the same width and the opposite
            // sign.
            return std::string(t.is_signed ? "signed(" : "unsigned(") +
                   word({t.width, !t.is_signed}, depth - 1) + ")";
        case 10:
            if (!t.is_signed && t.width == 1) {
                return "word1(" + boolean(depth - 1) + ")";
            }
            return word(t, depth - 1);
        case 11:
            return "case " + boolean(depth - 1) + " : " + word(t, depth - 1) + "; " +
                   boolean(depth - 1) + " : " + word(t, depth - 1) + "; " +
                   (below(4) == 0 ? "" : "TRUE : " + word(t, depth - 1) + "; ") + "esac";
        case 12:
            return "(" + boolean(depth - 1) + " ? " + word(t, depth - 1) + " : " +
                   word(t, depth - 1) + ")";
        case 13:
            // The values are -1 or 0 for signed words and 0 or 1 for unsigned ones, so they fit
            // even at width 1.
            return w + "wconst(" + std::to_string(t.is_signed ? below(2) - 1 : below(2)) + ", " +
                   std::to_string(t.width) + ")";
        default:
            return variable(t);
        }
    }

    std::string enumeration(int depth) {
        if (depth <= 0 || coin()) {
            return pick({"e", "red", "green", "blue"});
        }
        // The default is passed in because optional_default would otherwise write a Boolean, which
        // does not fit an enumeration.
        return "case " + boolean(depth - 1) + " : " + enumeration(depth - 1) + "; " +
               optional_default(depth, "blue") + "esac";
    }

    std::string integer(int depth) {
        if (depth <= 0 || below(3) == 0) {
            // Constants run from -1 to 3, which is the range of r and one value below it.
            return below(2) == 0 ? "r" : std::to_string(below(5) - 1);
        }
        switch (below(4)) {
        case 0:
            return "(" + integer(depth - 1) + " " + pick({"+", "-", "*", "/", "mod"}) + " " +
                   integer(depth - 1) + ")";
        case 1:
            return "(" + boolean(depth - 1) + " ? " + integer(depth - 1) + " : " +
                   integer(depth - 1) + ")";
        default:
            return "r";
        }
    }

private:
    std::string constant(WordType t) {
        std::string digits;
        for (int i = 0; i < t.width; ++i) {
            digits += coin() ? "1" : "0";
        }
        // Zero is frequent so that divisions by a constant zero are met.
        if (below(4) == 0) {
            digits = std::string((size_t)t.width, '0');
        }
        // A signed word of width 3 with the digits 101 is written 0sb3_101.
        return std::string(t.is_signed ? "0sb" : "0ub") + std::to_string(t.width) + "_" + digits;
    }
    std::string variable(WordType t) {
        return std::string(t.is_signed ? "s" : "u") + std::to_string(t.width);
    }
    // Constant amounts stay within the width, which the type checker demands of rotations and
    // the conversion of a constant shift; variable amounts reach beyond it.
    std::string shift_amount(WordType t) {
        // For width 2 the constant is 0, 1 or 2, while r and k2 can both reach 3.
        switch (below(3)) {
        case 0:
            return std::to_string(below(t.width + 1));
        case 1:
            return "r";
        default:
            return "k2";
        }
    }
    std::string optional_default(int depth, const char* value = nullptr) {
        // One time in four there is no TRUE branch, so the conditions of a case need not cover
        // every state.
        if (below(4) == 0) {
            return "";
        }
        return std::string("TRUE : ") + (value != nullptr ? value : boolean(depth - 1)) + "; ";
    }
    WordType word_type() { return {1 + below(4), coin()}; }
    // Results run from 0 to n - 1, so n must be at least 1. The callers keep to this, for instance
    // by testing for a width of 2 before drawing from width - 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool coin() { return below(2) == 1; }
    std::string pick(std::vector<const char*> options) {
        return options[(size_t)below((int)options.size())];
    }

    std::mt19937 rng_;
    std::function<std::string(bool, std::string, std::string)> rotation_;
};

// The variables of the generated expressions, committed to the test encoding.
class RandomModelEnv : public BooleanizeEnv {
protected:
    void SetUp() override {
        BooleanizeEnv::SetUp();
        for (const char* var : {"a", "b", "c"}) {
            state_var(var, boolean());
        }
        enum_var("e", {"red", "green", "blue"});
        range_var("r", 0, 3);
        // The integer texts use numbers as constants of the model, so they are declared
        // beforehand. A number the layer cannot declare is passed over.
        for (int v = -1; v <= 8; ++v) {
            if (SymbLayer_can_declare_constant(layer, num(v))) {
                SymbLayer_declare_constant(layer, num(v));
            }
        }
        for (int width = 1; width <= 4; ++width) {
            state_var("u" + std::to_string(width), word(width));
            state_var("s" + std::to_string(width), word(width, true));
        }
        state_var("k2", word(2));
        // The encoding comes last, as it has to cover all the variables declared above.
        encode();
    }

public:
    // A DEFINE rotN := the rotation of the operand by the amount.
    std::string rotation(bool left, const std::string& operand, const std::string& amount) {
        // The counter gives each rotation a name of its own, so that a text with several rotations
        // does not define the same symbol twice.
        std::string name = "rot" + std::to_string(rotations++);
        define_node(name, "", find(left ? LROTATE : RROTATE, parse(operand), parse(amount)));
        return name;
    }
    int rotations = 0;

    // Number of bits the variables of the expression take.
    size_t bit_count(const std::vector<node_ptr>& vars) {
        // The sizes are simply added up, so a variable listed twice is counted twice.
        size_t count = 0;
        for (node_ptr var : vars) {
            count += bits_of(var).size();
        }
        return count;
    }
};

#endif
