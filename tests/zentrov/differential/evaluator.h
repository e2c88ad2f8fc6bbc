// The evaluator of the differential tests: SMT-LIB 2 terms read as
// s-expressions of their own and evaluated under a model with exact
// rationals, bit-vector words and the uninterpreted values of the model,
// without the solver's reader or term manager.
#ifndef TESTS_ZENTROV_DIFFERENTIAL_EVALUATOR_H
#define TESTS_ZENTROV_DIFFERENTIAL_EVALUATOR_H

#include <gmpxx.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace differential {

// An atom keeps its text as written: a quoted symbol with its bars, so that
// |1| is never the numeral 1.
struct Sexp {
    // Exactly one of the two members carries content, chosen by is_atom: text for an atom,
    // children for a list. A list's atom stays empty, so the empty list () differs from an atom
    // only by the flag.
    std::string atom;
    std::vector<Sexp> list;
    bool is_atom = true;

    // Throws std::out_of_range for an atom or for (). When the first child is itself a list, as in
    // ((_ extract 3 0) x), the result is the empty string, so such a term matches no operator
    // name.
    const std::string& head() const { return list.at(0).atom; }
    // Rebuilds the term with single spaces and without comments, so two terms that differ only in
    // layout give the same text.
    std::string text() const {
        if (is_atom) {
            return atom;
        }
        std::string t = "(";
        for (std::size_t i = 0; i < list.size(); ++i) {
            t += (i ? " " : "") + list[i].text();
        }
        return t + ")";
    }
};

// A recursive-descent reader with one cursor, at_, that moves forward only. Malformed text raises
// std::runtime_error instead of yielding a partial term.
class SexpReader {
public:
    explicit SexpReader(const std::string& text) : text_(text), at_(0) {}

    // The next s-expression; false at the end of the text.
    bool next(Sexp& out) {
        // Skipping first separates a normal end of text, which returns false, from a term cut off
        // in the middle, where read() throws.
        skip();
        if (at_ >= text_.size()) {
            return false;
        }
        out = read();
        return true;
    }

private:
    void skip() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ';') {
                // The newline is left in place, and the outer loop then consumes it as white
                // space.
                while (at_ < text_.size() && text_[at_] != '\n') {
                    ++at_;
                }
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++at_;
            } else {
                return;
            }
        }
    }

    // Reads one term starting at the cursor and leaves the cursor just past it. Nested lists
    // recurse, so the stack depth follows the nesting of the text.
    Sexp read() {
        skip();
        if (at_ >= text_.size()) {
            throw std::runtime_error("unexpected end of text");
        }
        Sexp s;
        const char c = text_[at_];
        if (c == '(') {
            ++at_;
            s.is_atom = false;
            for (;;) {
                // White space has to go before the test for the closing parenthesis. In "(a )"
                // read() would otherwise be called on the blank, skip it and reject the ")" as
                // unexpected.
                skip();
                if (at_ >= text_.size()) {
                    throw std::runtime_error("unclosed parenthesis");
                }
                if (text_[at_] == ')') {
                    ++at_;
                    return s;
                }
                s.list.push_back(read());
            }
        }
        if (c == ')') {
            throw std::runtime_error("unexpected )");
        }
        const std::size_t start = at_;
        // A quoted atom runs to the next occurrence of its own opening character, so blanks,
        // parentheses and semicolons inside it are kept. Both delimiters stay in the atom.
        if (c == '|' || c == '"') {
            ++at_;
            while (at_ < text_.size() && text_[at_] != c) {
                ++at_;
            }
            ++at_;
        } else {
            // The first character cannot be a delimiter here, because skip() and the branches
            // above have dealt with those. The loop therefore advances at least once and the atom
            // is never empty.
            while (at_ < text_.size() &&
                   std::string(" \t\r\n()|\";").find(text_[at_]) == std::string::npos) {
                ++at_;
            }
        }
        s.atom = text_.substr(start, at_ - start);
        return s;
    }

    // A reference, not a copy: the string given to the constructor has to outlive the reader.
    const std::string& text_;
    std::size_t at_;
};

// Reads up to the end of the text; an error in any term throws and discards those already read.
inline std::vector<Sexp> read_all(const std::string& text) {
    std::vector<Sexp> all;
    SexpReader reader(text);
    for (Sexp s; reader.next(s);) {
        all.push_back(s);
    }
    return all;
}

// The name a symbol stands for: |x| and x are one symbol.
inline std::string symbol_name(const std::string& atom) {
    if (atom.size() >= 2 && atom[0] == '|') {
        return atom.substr(1, atom.size() - 2);
    }
    return atom;
}

// A tagged value: kind decides which of the other fields have meaning, and the rest keep their
// defaults. The factory functions below set kind and payload together. A default-constructed Value
// is the boolean false.
struct Value {
    enum Kind { BOOL, NUMBER, BITS, ABSTRACT, ARRAY };
    Kind kind = BOOL;
    bool truth = false;
    mpq_class number;
    unsigned width = 0;
    mpz_class bits; // in [0, 2^width)
    std::string abstract;
    // An array: its default, then each index and its element, the indices
    // in the order of their keys, no element equal to the default; so two
    // arrays over an unbounded index sort are equal exactly when these are.
    std::vector<Value> array;

    // kind is not set because BOOL is already the default.
    static Value of(bool b) {
        Value v;
        v.truth = b;
        return v;
    }
    // q has to be in canonical form, since equality, key() and the denominator test of is_int all
    // depend on lowest terms.
    static Value of(const mpq_class& q) {
        Value v;
        v.kind = NUMBER;
        v.number = q;
        return v;
    }
    // Reduces any integer modulo 2^width, so callers can pass negative or oversized results
    // straight from their arithmetic.
    static Value word(unsigned width, const mpz_class& bits) {
        Value v;
        v.kind = BITS;
        v.width = width;
        mpz_class m = (mpz_class(1) << width);
        v.bits = bits % m;
        // The % of GMP takes the sign of the dividend. For width 4 and bits -3 it gives -3, and
        // adding 16 yields the word 13.
        if (v.bits < 0) {
            v.bits += m;
        }
        return v;
    }
    static Value opaque(const std::string& id) {
        Value v;
        v.kind = ABSTRACT;
        v.abstract = id;
        return v;
    }

    static Value constant_array(const Value& element) {
        Value v;
        v.kind = ARRAY;
        v.array.push_back(element);
        return v;
    }
    // Scans the index and element pairs, which start at position 1 because position 0 holds the
    // default. An index that is not listed gives the default.
    Value selected(const Value& index) const {
        for (std::size_t k = 1; k < array.size(); k += 2) {
            if (array[k] == index) {
                return array[k + 1];
            }
        }
        return array.at(0);
    }
    // Returns a new array and leaves this one unchanged. It is a single merge pass over the sorted
    // pairs that puts the new pair in its place and keeps the canonical form. With default 0 and
    // pairs 3:1, 7:2, storing 4 at 5 gives 3:1, 5:4, 7:2.
    Value stored(const Value& index, const Value& element) const {
        Value v = constant_array(array.at(0));
        const std::string at = index.key();
        bool placed = false;
        for (std::size_t k = 1; k < array.size(); k += 2) {
            const std::string here = array[k].key();
            if (!placed && at <= here) {
                placed = true;
                // An element equal to the default is not written. Storing 0 at 3 in an array with
                // default 0 and the pair 3:1 removes that pair, so the result equals an array in
                // which 3 was never stored.
                if (element != array[0]) {
                    v.array.push_back(index);
                    v.array.push_back(element);
                }
                // The old pair for the same index is dropped, whether or not a new one was
                // written.
                if (at == here) {
                    continue;
                }
            }
            v.array.push_back(array[k]);
            v.array.push_back(array[k + 1]);
        }
        // Reached when the index sorts after each existing key, or when the array has no pairs
        // yet.
        if (!placed && element != array[0]) {
            v.array.push_back(index);
            v.array.push_back(element);
        }
        return v;
    }

    // Values of different kinds are unequal, and so are words of different widths even with the
    // same bits. Arrays compare pair by pair, which relies on the canonical form that stored()
    // keeps.
    bool operator==(const Value& o) const {
        if (kind != o.kind) {
            return false;
        }
        switch (kind) {
        case BOOL:
            return truth == o.truth;
        case NUMBER:
            return number == o.number;
        case BITS:
            return width == o.width && bits == o.bits;
        case ARRAY:
            return array == o.array;
        default:
            return abstract == o.abstract;
        }
    }
    bool operator!=(const Value& o) const { return !(*this == o); }
    // Orders by key text, not by magnitude: the number 10 comes before 9. It gives a consistent
    // order for sorting, not the < of the terms.
    bool operator<(const Value& o) const { return key() < o.key(); }

    // A text that identifies the value among values of one sort. Array pairs are ordered by it and
    // function tables are indexed by it. The width is part of a word's key, so 5 in 4 bits is
    // "5_4" and 5 in 8 bits is "5_8".
    std::string key() const {
        switch (kind) {
        case BOOL:
            return truth ? "true" : "false";
        case NUMBER:
            return number.get_str();
        case BITS:
            return bits.get_str() + "_" + std::to_string(width);
        case ARRAY: {
            std::string text = "(K " + array.at(0).key() + ")";
            for (std::size_t k = 1; k < array.size(); k += 2) {
                text += "[" + array[k].key() + ":" + array[k + 1].key() + "]";
            }
            return text;
        }
        default:
            return abstract;
        }
    }
};

// The model as the evaluator sees it: the value of a constant by its name,
// and of an application by the application's text (its arguments written
// out, let bindings expanded).
struct Model {
    std::function<Value(const std::string& name, const std::string& text)> constant;
    std::function<Value(const std::string& text)> application;
};

// Raised when the model breaks a property the evaluator checks on the way
// (a function value that differs on equal arguments).
struct ModelFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Evaluates terms recursively: let bindings extend a scope, literals and built-in operators are
// computed here, and the model is asked only for free constants and applications of declared
// functions. One evaluator should serve all terms checked against one model, because the function
// table is kept between calls to eval() and conflicts are found across terms.
class Evaluator {
public:
    // functions: the declared function names of the script.
    Evaluator(const Model& model, std::vector<std::string> functions)
        : model_(model), functions_(std::move(functions)) {}

    Value eval(const Sexp& e) {
        std::map<std::string, std::pair<Value, std::string>> none;
        return eval(e, none);
    }

    // The application values seen, for the report of a fault.
    const std::map<std::string, Value>& table() const { return tables_; }

private:
    using Scope = std::map<std::string, std::pair<Value, std::string>>;

    static mpz_class modulus(unsigned w) { return mpz_class(1) << w; }
    // Reads the word as two's complement: if the top bit is set, 2^width is subtracted. In 4 bits,
    // 13 becomes 13 - 16 = -3. The width has to be at least 1.
    static mpz_class signed_of(const Value& v) {
        if (mpz_tstbit(v.bits.get_mpz_t(), v.width - 1)) {
            return v.bits - modulus(v.width);
        }
        return v.bits;
    }
    // Reads the number inside an indexed operator such as (_ extract 7 0); std::stoul throws if
    // the atom does not begin with a number.
    static unsigned index(const Sexp& s) { return static_cast<unsigned>(std::stoul(s.atom)); }

    static bool is_numeral(const std::string& a) {
        return !a.empty() && a.find_first_not_of("0123456789.") == std::string::npos && a[0] != '.';
    }

    static mpq_class decimal(const std::string& a) {
        const std::size_t dot = a.find('.');
        if (dot == std::string::npos) {
            // Base 10 is given explicitly because the default base of mpz_class detects prefixes
            // and would read a leading 0 as octal.
            return mpq_class(mpz_class(a, 10));
        }
        // Drops the point and divides by a power of ten, which keeps the value exact: "1.50"
        // becomes 150/100 and then 3/2.
        const std::string digits = a.substr(0, dot) + a.substr(dot + 1);
        mpz_class den = 1;
        for (std::size_t i = dot + 1; i < a.size(); ++i) {
            den *= 10;
        }
        mpq_class q(mpz_class(digits, 10), den);
        // GMP does not reduce a fraction built from two integers, yet its comparisons and
        // arithmetic expect lowest terms.
        q.canonicalize();
        return q;
    }

    // The text of e with the let-bound names replaced by their texts.
    std::string expanded(const Sexp& e, const Scope& scope) {
        if (e.is_atom) {
            auto found = scope.find(symbol_name(e.atom));
            return found != scope.end() ? found->second.second : e.atom;
        }
        if (e.head() == "let") {
            Scope inner = scope;
            for (const Sexp& b : e.list.at(1).list) {
                // Let binds in parallel, so the right-hand sides are expanded in the outer scope,
                // not in inner. The Value() is a placeholder, as only the texts are read during
                // expansion.
                inner[symbol_name(b.list.at(0).atom)] = {Value(), expanded(b.list.at(1), scope)};
            }
            return expanded(e.list.at(2), inner);
        }
        std::string t = "(";
        for (std::size_t i = 0; i < e.list.size(); ++i) {
            // The head is written as it stands, so a let-bound name never replaces a function
            // symbol of the same spelling. With x bound to (+ a 1), (f x) becomes "(f (+ a 1))".
            t += (i ? " " : "") + (i == 0 ? e.list[0].text() : expanded(e.list[i], scope));
        }
        return t + ")";
    }

    Value eval(const Sexp& e, Scope& scope) {
        if (e.is_atom) {
            return atom(e, scope);
        }
        const Sexp& h = e.list.at(0);
        if (!h.is_atom) {
            return indexed(e, scope);
        }
        const std::string& op = h.atom;
        if (op == "let") {
            Scope inner = scope;
            for (const Sexp& b : e.list.at(1).list) {
                // Evaluated in the outer scope: in (let ((x 1) (y x)) y) the y gets the value of
                // the surrounding x, not 1.
                const Value v = eval(b.list.at(1), scope);
                inner[symbol_name(b.list.at(0).atom)] = {v, expanded(b.list.at(1), scope)};
            }
            return eval(e.list.at(2), inner);
        }
        if (op == "ite") {
            // Only the chosen branch is evaluated. In (ite (= y 0) 0 (/ x y)) with y = 0 the
            // division is never reached, so it does not throw.
            return eval(e.list.at(1), scope).truth ? eval(e.list.at(2), scope)
                                                   : eval(e.list.at(3), scope);
        }
        // An annotation or a sort ascription does not change the value, so the term inside is
        // evaluated and the rest ignored.
        if (op == "!" || op == "as") {
            return eval(e.list.at(1), scope);
        }
        if (op == "_") {
            // (_ bvN w)
            return Value::word(index(e.list.at(2)), mpz_class(e.list.at(1).atom.substr(2), 10));
        }
        std::vector<Value> a;
        for (std::size_t i = 1; i < e.list.size(); ++i) {
            a.push_back(eval(e.list[i], scope));
        }
        const std::string name = symbol_name(op);
        // Declared functions are looked up before the built-in operators, so a script's own
        // function wins over a built-in of the same name.
        for (const std::string& f : functions_) {
            if (f == name) {
                return application(e, scope, a);
            }
        }
        return builtin(op, a);
    }

    // Asks the model by text but records the answer by argument values. If x and y are both 2, (f
    // x) and (f y) are two questions to the model that share the key "f 2", and different answers
    // raise ModelFault.
    Value application(const Sexp& e, Scope& scope, const std::vector<Value>& a) {
        const Value v = model_.application(expanded(e, scope));
        std::string key = symbol_name(e.head());
        for (const Value& x : a) {
            key += " " + x.key();
        }
        auto found = tables_.find(key);
        if (found == tables_.end()) {
            tables_[key] = v;
        } else if (found->second != v) {
            throw ModelFault("the model's " + symbol_name(e.head()) + " is not a function: " + key +
                             " is " + found->second.key() + " and " + v.key());
        }
        return v;
    }

    Value atom(const Sexp& e, Scope& scope) {
        const std::string& a = e.atom;
        // A quoted symbol is never a literal, so |true| and |1| go straight to the lookup by name.
        if (a[0] != '|') {
            if (a == "true" || a == "false") {
                return Value::of(a == "true");
            }
            if (is_numeral(a)) {
                return Value::of(decimal(a));
            }
            if (a.compare(0, 2, "#b") == 0) {
                // The width comes from the number of digits, leading zeros included: #b0101 is 5
                // in 4 bits, and each digit after #x counts for 4 bits.
                return Value::word(static_cast<unsigned>(a.size() - 2), mpz_class(a.substr(2), 2));
            }
            if (a.compare(0, 2, "#x") == 0) {
                return Value::word(static_cast<unsigned>(4 * (a.size() - 2)),
                                   mpz_class(a.substr(2), 16));
            }
        }
        // The scope is searched before the model, so a let-bound name hides a constant with the
        // same name.
        auto found = scope.find(symbol_name(a));
        if (found != scope.end()) {
            return found->second.first;
        }
        return model_.constant(symbol_name(a), a);
    }

    // Handles terms whose head is itself a list: an ascribed symbol, as in ((as const S) e), or an
    // indexed operator with one operand.
    Value indexed(const Sexp& e, Scope& scope) {
        const Sexp& h = e.list.at(0);
        if (h.head() == "as") {
            // Replaces the head by the bare symbol and evaluates again, so ((as const S) e) is
            // treated as (const e) and an ascribed declared function as an ordinary application.
            Sexp plain;
            plain.is_atom = false;
            plain.list = e.list;
            plain.list[0] = h.list.at(1);
            return eval(plain, scope);
        }
        const std::string& op = h.list.at(1).atom;
        const Value x = eval(e.list.at(1), scope);
        if (op == "extract") {
            const unsigned hi = index(h.list.at(2));
            const unsigned lo = index(h.list.at(3));
            // The shift drops the bits below lo and word() cuts those above hi. Extracting 5 down
            // to 2 from 10110100 gives 180 >> 2 = 45, then 45 mod 16 = 13, which is 1101.
            return Value::word(hi - lo + 1, x.bits >> lo);
        }
        if (op == "zero_extend") {
            return Value::word(x.width + index(h.list.at(2)), x.bits);
        }
        if (op == "sign_extend") {
            // The signed value is reduced again at the larger width, which fills the new high bits
            // with the sign: 1101 extended by 4 is -3, stored as 253.
            return Value::word(x.width + index(h.list.at(2)), signed_of(x));
        }
        if (op == "repeat") {
            const unsigned n = index(h.list.at(2));
            mpz_class r = 0;
            for (unsigned i = 0; i < n; ++i) {
                r = (r << x.width) + x.bits;
            }
            return Value::word(x.width * n, r);
        }
        if (op == "rotate_left" || op == "rotate_right") {
            // A rotation by a multiple of the width changes nothing, so only the remainder counts.
            // A right rotation by k is a left one by width - k; the second % turns width back into
            // 0 when k is 0.
            unsigned k = index(h.list.at(2)) % x.width;
            if (op == "rotate_right") {
                k = (x.width - k) % x.width;
            }
            // word() cuts off the bits that left at the top, and the second term brings them in at
            // the bottom. Rotating 1001 left by 1 gives 18 + 1 = 19, which is 3, or 0011.
            return Value::word(x.width, (x.bits << k) + (x.bits >> (x.width - k)));
        }
        if (op == "divisible") {
            const mpz_class n(h.list.at(2).atom, 10);
            // Looks at the numerator only, so the operand has to be an integer.
            return Value::of(x.number.get_num() % n == 0);
        }
        throw std::runtime_error("no value for the operator " + h.text());
    }

    static Value bool_fold(const std::string& op, const std::vector<Value>& a) {
        if (op == "and" || op == "or") {
            // The unit is true for "and" and false for "or". The first operand that differs from
            // it settles the result, and with no operands the unit itself is returned.
            const bool unit = op == "and";
            for (const Value& v : a) {
                if (v.truth != unit) {
                    return Value::of(!unit);
                }
            }
            return Value::of(unit);
        }
        if (op == "xor") {
            bool r = false;
            for (const Value& v : a) {
                r = r != v.truth;
            }
            return Value::of(r);
        }
        // => is right-associative.
        bool r = a.back().truth;
        for (std::size_t i = a.size() - 1; i-- > 0;) {
            r = !a[i].truth || r;
        }
        return Value::of(r);
    }

    // Compares neighbours only, which is enough because these relations are transitive. (< 1 3 2)
    // fails at the pair 3, 2. Equality works for each kind of value, while the others read only
    // number.
    static Value chain(const std::string& op, const std::vector<Value>& a) {
        for (std::size_t i = 0; i + 1 < a.size(); ++i) {
            bool holds;
            if (op == "=") {
                holds = a[i] == a[i + 1];
            } else {
                const int c = cmp(a[i].number, a[i + 1].number);
                holds = op == "<" ? c < 0 : op == "<=" ? c <= 0 : op == ">" ? c > 0 : c >= 0;
            }
            if (!holds) {
                return Value::of(false);
            }
        }
        return Value::of(true);
    }

    // Works on operands that are already evaluated. Names not handled here are passed on to
    // bits().
    static Value builtin(const std::string& op, const std::vector<Value>& a) {
        if (op == "select") {
            return a.at(0).selected(a.at(1));
        }
        if (op == "store") {
            return a.at(0).stored(a.at(1), a.at(2));
        }
        if (op == "const") {
            // ((as const S) e)
            return Value::constant_array(a.at(0));
        }
        if (op == "not") {
            return Value::of(!a.at(0).truth);
        }
        if (op == "and" || op == "or" || op == "xor" || op == "=>") {
            return bool_fold(op, a);
        }
        if (op == "=" || op == "<" || op == "<=" || op == ">" || op == ">=") {
            return chain(op, a);
        }
        if (op == "distinct") {
            // All pairs are compared, since being different is not transitive: in (distinct 1 2 1)
            // the neighbours differ but the first and last are equal.
            for (std::size_t i = 0; i < a.size(); ++i) {
                for (std::size_t j = i + 1; j < a.size(); ++j) {
                    if (a[i] == a[j]) {
                        return Value::of(false);
                    }
                }
            }
            return Value::of(true);
        }
        if (op == "+" || op == "*") {
            mpq_class r = op == "+" ? 0 : 1;
            for (const Value& v : a) {
                // Both arms are converted to mpq_class because GMP's sum and product expressions
                // have different types, which the conditional operator could not join.
                r = op == "+" ? mpq_class(r + v.number) : mpq_class(r * v.number);
            }
            return Value::of(r);
        }
        if (op == "-") {
            if (a.size() == 1) {
                return Value::of(mpq_class(-a[0].number));
            }
            mpq_class r = a[0].number;
            for (std::size_t i = 1; i < a.size(); ++i) {
                r -= a[i].number;
            }
            return Value::of(r);
        }
        if (op == "/") {
            mpq_class r = a[0].number;
            for (std::size_t i = 1; i < a.size(); ++i) {
                // Checked before dividing, as GMP treats a zero divisor as a fatal arithmetic
                // error that cannot be caught as an exception.
                if (a[i].number == 0) {
                    throw std::runtime_error("division by zero");
                }
                r /= a[i].number;
            }
            return Value::of(r);
        }
        if (op == "to_real") {
            // Integers and reals share the kind NUMBER, so there is nothing to convert.
            return a.at(0);
        }
        if (op == "to_int") {
            mpz_class f;
            // Rounds towards minus infinity, as to_int requires: -7/2 gives -4, where truncation
            // would give -3.
            mpz_fdiv_q(f.get_mpz_t(), a.at(0).number.get_num_mpz_t(),
                       a.at(0).number.get_den_mpz_t());
            return Value::of(mpq_class(f));
        }
        if (op == "is_int") {
            return Value::of(a.at(0).number.get_den() == 1);
        }
        return bits(op, a);
    }

    // Computes on unbounded integers and lets word() wrap the result to the width. The order of
    // the groups matters: unary operators and those with any number of operands come first,
    // because a second operand is required further down.
    static Value bits(const std::string& op, const std::vector<Value>& a) {
        const Value& x = a.at(0);
        const unsigned w = x.width;
        const mpz_class m = modulus(w);
        if (op == "bvnot") {
            // m - 1 is the word of all ones, so subtracting from it flips each bit: in 4 bits, 15
            // - 5 = 10 turns 0101 into 1010.
            return Value::word(w, m - 1 - x.bits);
        }
        if (op == "bvneg") {
            return Value::word(w, -x.bits);
        }
        if (op == "bvredor") {
            return Value::word(1, x.bits != 0 ? 1 : 0);
        }
        if (op == "bvredand") {
            return Value::word(1, x.bits == m - 1 ? 1 : 0);
        }
        if (op == "concat") {
            mpz_class r = 0;
            unsigned total = 0;
            for (const Value& v : a) {
                // Earlier operands end up in the higher bits: 10 followed by 001 gives 2 * 8 + 1 =
                // 17, the 5-bit word 10001.
                r = (r << v.width) + v.bits;
                total += v.width;
            }
            return Value::word(total, r);
        }
        if (op == "bvand" || op == "bvor" || op == "bvxor" || op == "bvadd" || op == "bvmul") {
            mpz_class r = x.bits;
            for (std::size_t i = 1; i < a.size(); ++i) {
                const mpz_class& y = a[i].bits;
                if (op == "bvand") {
                    r &= y;
                } else if (op == "bvor") {
                    r |= y;
                } else if (op == "bvxor") {
                    r ^= y;
                } else if (op == "bvadd") {
                    r += y;
                } else {
                    r *= y;
                }
                // Reducing at each step keeps the intermediate result below 2^w, however many
                // factors a bvmul has.
                r %= m;
            }
            return Value::word(w, r);
        }
        // at() throws std::out_of_range if an operator that got this far has a single operand.
        const Value& yv = a.at(1);
        const mpz_class& y = yv.bits;
        if (op == "bvnand") {
            return Value::word(w, m - 1 - (x.bits & y));
        }
        if (op == "bvnor") {
            return Value::word(w, m - 1 - (x.bits | y));
        }
        if (op == "bvxnor") {
            return Value::word(w, m - 1 - (x.bits ^ y));
        }
        if (op == "bvsub") {
            return Value::word(w, x.bits - y);
        }
        if (op == "bvudiv") {
            // SMT-LIB defines division by zero for words: the quotient is all ones and, below, the
            // remainder is the dividend. The test also keeps a zero divisor away from GMP.
            return Value::word(w, y == 0 ? mpz_class(m - 1) : mpz_class(x.bits / y));
        }
        if (op == "bvurem") {
            return Value::word(w, y == 0 ? x.bits : mpz_class(x.bits % y));
        }
        if (op == "bvsdiv" || op == "bvsrem" || op == "bvsmod") {
            const mpz_class s = signed_of(x);
            const mpz_class t = signed_of(yv);
            if (op == "bvsdiv") {
                if (t == 0) {
                    // The signed quotient by zero is 1 for a negative dividend and all ones, that
                    // is -1, otherwise.
                    return Value::word(w, s < 0 ? mpz_class(1) : mpz_class(m - 1));
                }
                mpz_class q;
                // Truncates towards zero: -7 divided by 2 is -3. In 4 bits, -8 divided by -1 gives
                // 8, which word() stores as the pattern of -8.
                mpz_tdiv_q(q.get_mpz_t(), s.get_mpz_t(), t.get_mpz_t());
                return Value::word(w, q);
            }
            if (t == 0) {
                return Value::word(w, x.bits);
            }
            mpz_class r;
            mpz_tdiv_r(r.get_mpz_t(), s.get_mpz_t(), t.get_mpz_t());
            // The remainder so far has the sign of the dividend, which is what bvsrem wants.
            // bvsmod takes the sign of the divisor: for -7 and 3 the remainder -1 becomes -1 + 3 =
            // 2.
            if (op == "bvsmod" && r != 0 && ((r < 0) != (t < 0))) {
                r += t;
            }
            return Value::word(w, r);
        }
        if (op == "bvshl" || op == "bvlshr" || op == "bvashr") {
            // Large shift amounts are settled before get_ui(), which would keep only the low bits
            // of an amount too big for an unsigned long. All original bits are shifted out,
            // leaving zeros, or copies of the sign bit for bvashr.
            if (y >= w) {
                const bool fill = op == "bvashr" && mpz_tstbit(x.bits.get_mpz_t(), w - 1);
                return Value::word(w, fill ? mpz_class(m - 1) : mpz_class(0));
            }
            const unsigned k = static_cast<unsigned>(y.get_ui());
            if (op == "bvshl") {
                return Value::word(w, x.bits << k);
            }
            if (op == "bvlshr") {
                return Value::word(w, x.bits >> k);
            }
            mpz_class s = signed_of(x);
            mpz_class q;
            // Dividing by 2^k with rounding down matches an arithmetic shift: 1101 is -3, and
            // shifted by 1 it gives -2, or 1110. Truncation would give -1, or 1111.
            mpz_fdiv_q_2exp(q.get_mpz_t(), s.get_mpz_t(), k);
            return Value::word(w, q);
        }
        if (op == "bvcomp") {
            return Value::word(1, x.bits == y ? 1 : 0);
        }
        if (op == "bvult" || op == "bvule" || op == "bvugt" || op == "bvuge") {
            // Compares the stored bits as they are, since they are never negative. The signed
            // group below converts first: in 4 bits 15 is above 1 for bvugt, but as -1 it is below
            // 1 for bvslt.
            const int c = cmp(x.bits, y);
            return Value::of(op == "bvult"   ? c < 0
                             : op == "bvule" ? c <= 0
                             : op == "bvugt" ? c > 0
                                             : c >= 0);
        }
        if (op == "bvslt" || op == "bvsle" || op == "bvsgt" || op == "bvsge") {
            const int c = cmp(signed_of(x), signed_of(yv));
            return Value::of(op == "bvslt"   ? c < 0
                             : op == "bvsle" ? c <= 0
                             : op == "bvsgt" ? c > 0
                                             : c >= 0);
        }
        throw std::runtime_error("no value for the operator " + op);
    }

    // Held by value, so the evaluator keeps its own copies of the two callbacks; whatever they
    // refer to has to live as long as they are called.
    Model model_;
    std::vector<std::string> functions_;
    // Keyed by function name and argument keys, as built in application(). Entries are added but
    // never replaced, so the first answer is the one later answers are checked against.
    std::map<std::string, Value> tables_;
};

} // namespace differential

#endif
