// The tests' own reading of SMT-LIB scripts over arrays: an s-expression
// reader, sorts and values with extensional array equality, the declared
// functions and an evaluator of terms under an interpretation that a model
// supplies.
#ifndef TESTS_ZENTROV_THEORY_ARR_SCRIPT_VALUES_H
#define TESTS_ZENTROV_THEORY_ARR_SCRIPT_VALUES_H

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace arr_oracle {

// ---- S-expressions ------------------------------------------------------------------

struct Sexp {
    std::string atom; // empty for a list
    std::vector<Sexp> items;

    // The reader gives an atom at least one character, so an empty atom marks a list, and the
    // empty list () counts as a list too.
    bool is_atom() const { return !atom.empty(); }
    // Compares the head alone and leaves the number of arguments to the caller. A list whose head
    // is itself a list has no atom there, so it matches no operator name.
    bool is_call(const char* head) const {
        return !is_atom() && !items.empty() && items[0].atom == head;
    }
    // Writes single spaces and no comments, so terms that differ only in layout have the same
    // text. Evaluator::eval relies on this when it uses the text as its memo key.
    std::string text() const {
        if (is_atom()) {
            return atom;
        }
        std::string out = "(";
        for (std::size_t k = 0; k < items.size(); ++k) {
            out += (k ? " " : "") + items[k].text();
        }
        return out + ")";
    }
};

// Keeps the open lists on a stack: '(' opens an entry, ')' moves the finished one into the entry
// below it. For "(a (b))" the stack grows from 1 to 3 entries and shrinks back to 1, whose single
// item is the whole term.
inline std::vector<Sexp> read_sexps(const std::string& text) {
    // The bottom entry is no list of the input; it collects the top-level expressions.
    std::vector<Sexp> stack(1);
    std::size_t k = 0;
    while (k < text.size()) {
        const char c = text[k];
        if (c == ';') {
            while (k < text.size() && text[k] != '\n') {
                ++k;
            }
        } else if (c == '(') {
            stack.emplace_back();
            ++k;
        } else if (c == ')') {
            // With only the bottom entry left there is no open list for this parenthesis to close.
            if (stack.size() < 2) {
                throw std::runtime_error("unbalanced ) in " + text);
            }
            // The list is moved out before the pop destroys its entry; after the pop, back() is
            // the parent.
            Sexp done = std::move(stack.back());
            stack.pop_back();
            stack.back().items.push_back(std::move(done));
            ++k;
        } else if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            ++k;
        } else {
            std::size_t end = k;
            // A quoted symbol or string is one atom with its quotes kept, so spaces and
            // parentheses inside do not split it. Without a closing quote it takes the rest of the
            // text.
            if (c == '|' || c == '"') {
                end = text.find(c, k + 1);
                end = end == std::string::npos ? text.size() : end + 1;
            } else {
                while (end < text.size() && text[end] != '(' && text[end] != ')' &&
                       text[end] != ' ' && text[end] != '\n' && text[end] != '\t' &&
                       text[end] != '\r') {
                    ++end;
                }
            }
            Sexp atom;
            atom.atom = text.substr(k, end - k);
            stack.back().items.push_back(atom);
            k = end;
        }
    }
    // More than one entry here means that some list was never closed.
    if (stack.size() != 1) {
        throw std::runtime_error("unbalanced ( in " + text);
    }
    return stack[0].items;
}

// Empty text, or text with nothing but comments, is refused just as two terms are.
inline Sexp read_sexp(const std::string& text) {
    std::vector<Sexp> all = read_sexps(text);
    if (all.size() != 1) {
        throw std::runtime_error("not one term: " + text);
    }
    return all[0];
}

// ---- Sorts and values -------------------------------------------------------------

struct Sort;
using SortRef = std::shared_ptr<const Sort>;

struct Sort {
    // BOOL as the default is what bool_sort() relies on. The kind decides which other fields mean
    // something: width for BV, name for NAMED, index and element for ARRAY.
    enum Kind { BOOL, INT, BV, NAMED, ARRAY } kind = BOOL;
    unsigned width = 0;
    std::string name;
    SortRef index;
    SortRef element;

    std::string text() const {
        switch (kind) {
        case BOOL:
            return "Bool";
        case INT:
            return "Int";
        case BV:
            return "(_ BitVec " + std::to_string(width) + ")";
        case NAMED:
            return name;
        default:
            return "(Array " + index->text() + " " + element->text() + ")";
        }
    }
    // The number of values when they are few enough to enumerate, else 0.
    std::uint64_t domain_size() const {
        // 8 bits are the limit, that is 256 values. Int, declared sorts, arrays and wider
        // bit-vectors give 0, which key() takes as "compare by base and entries".
        if (kind == BOOL) {
            return 2;
        }
        if (kind == BV && width <= 8) {
            return std::uint64_t(1) << width;
        }
        return 0;
    }
};

// Works recursively, so in (Array Int (Array Int Bool)) the element is an array sort of its own.
// Any atom other than Bool and Int is taken as a declared sort without a check that it was
// declared.
inline SortRef sort_of(const Sexp& s) {
    auto sort = std::make_shared<Sort>();
    if (s.is_atom()) {
        if (s.atom == "Bool") {
            sort->kind = Sort::BOOL;
        } else if (s.atom == "Int") {
            sort->kind = Sort::INT;
        } else {
            sort->kind = Sort::NAMED;
            sort->name = s.atom;
        }
    } else if (s.is_call("Array") && s.items.size() == 3) {
        sort->kind = Sort::ARRAY;
        sort->index = sort_of(s.items[1]);
        sort->element = sort_of(s.items[2]);
    } else if (s.items.size() == 3 && s.items[0].atom == "_" && s.items[1].atom == "BitVec") {
        sort->kind = Sort::BV;
        sort->width = static_cast<unsigned>(std::stoul(s.items[2].atom));
    } else {
        throw std::runtime_error("unknown sort " + s.text());
    }
    return sort;
}

// Values and array values contain each other; the forward declarations and the pointer in Value
// break the cycle.
struct Value;
struct ArrayValue;

struct Value {
    // The sort tells which of the fields below holds the value, and key() switches on it.
    SortRef sort;
    // Bool 0 or 1, an integer, or a bit-vector's unsigned value.
    long long number = 0;
    // An abstract value of a declared sort.
    std::string name;
    // Copies of a Value share this table, so it is const; write() makes a new table instead of
    // changing it.
    std::shared_ptr<const ArrayValue> array;
};

struct ArrayValue {
    // The element at every index that has no entry.
    Value base;
    // By the key of the index: the index and the element there.
    std::map<std::string, std::pair<Value, Value>> entries;
};

// Stores n as it is. Callers whose result may leave the range of a bit-vector mask it first.
inline Value make_number(SortRef sort, long long n) {
    Value v;
    v.sort = std::move(sort);
    v.number = n;
    return v;
}

inline Value index_value(const SortRef& sort, std::uint64_t k) {
    return make_number(sort, static_cast<long long>(k));
}

// Declared early because read() and write() need the key of an index, while key() itself calls
// read() on arrays.
inline std::string key(const Value& v);

// An index is found by its key, so an index that is itself an array is looked up by its contents
// and not by its pointer.
inline Value read(const Value& array, const Value& index) {
    auto found = array.array->entries.find(key(index));
    return found == array.array->entries.end() ? array.array->base : found->second.second;
}

// Leaves the given array as it was and returns a changed copy, as store requires. A second write
// at an equal index replaces the first; an entry equal to the base is kept here and left out by
// key().
inline Value write(const Value& array, const Value& index, const Value& element) {
    auto copy = std::make_shared<ArrayValue>(*array.array);
    copy->entries[key(index)] = std::make_pair(index, element);
    Value v = array;
    v.array = copy;
    return v;
}

// The sort is that of the whole array, not of the element.
inline Value constant_array(const SortRef& sort, const Value& element) {
    auto a = std::make_shared<ArrayValue>();
    a->base = element;
    Value v;
    v.sort = sort;
    v.array = a;
    return v;
}

// Equal values have equal keys. An array over a sort of few indices is
// keyed by its element at every index, so that arrays over different bases
// that agree everywhere are equal; any other by its base and the entries
// that differ from the base.
inline std::string key(const Value& v) {
    switch (v.sort->kind) {
    case Sort::BOOL:
    case Sort::INT:
    case Sort::BV:
        return std::to_string(v.number);
    case Sort::NAMED:
        return v.name;
    default:
        break;
    }
    // Over few indices the stored form does not matter. An array over Bool with base 0 and 5
    // written at both indices has the key "[5 5]", the same as the constant array of 5.
    const std::uint64_t n = v.sort->index->domain_size();
    std::string out;
    if (n != 0) {
        out = "[";
        for (std::uint64_t k = 0; k < n; ++k) {
            out += (k ? " " : "") + key(read(v, index_value(v.sort->index, k)));
        }
        return out + "]";
    }
    // The map is sorted by index key, so the order of the writes does not show. Over Int, base 3
    // with 4 written at 7 gives "{3 7:4}"; writing 3 at 7 afterwards gives "{3}" again.
    const std::string base = key(v.array->base);
    out = "{" + base;
    for (const auto& e : v.array->entries) {
        const std::string element = key(e.second.second);
        if (element != base) {
            out += " " + e.first + ":" + element;
        }
    }
    return out + "}";
}

// Keys carry no sort: the Bool true and the integer 1 are both "1". The comparison is meant for
// two values of one sort.
inline bool same(const Value& x, const Value& y) {
    return key(x) == key(y);
}

// ---- Declarations and the evaluator ----------------------------------------------------

struct Function {
    // Empty for a constant, which is how the evaluator tells constants from functions.
    std::vector<SortRef> args;
    SortRef result;
};

struct Declarations {
    std::map<std::string, Function> functions;
    // Names as they were declared, since the map sorts them. A name added twice is listed twice,
    // and the map keeps its last signature.
    std::vector<std::string> order;

    // Reads (declare-const c S), and anything else in the shape (declare-fun f (A B) S). An empty
    // argument list there gives a constant, just as declare-const does.
    void add(const Sexp& command) {
        Function f;
        std::string name = command.items[1].atom;
        if (command.is_call("declare-const")) {
            f.result = sort_of(command.items[2]);
        } else {
            for (const Sexp& a : command.items[2].items) {
                f.args.push_back(sort_of(a));
            }
            f.result = sort_of(command.items[3]);
        }
        functions[name] = f;
        order.push_back(name);
    }
    // The pointer leads into the map and stays valid when other names are added; null means
    // undeclared.
    const Function* find(const std::string& name) const {
        auto found = functions.find(name);
        return found == functions.end() ? nullptr : &found->second;
    }
};

// What the evaluator takes from the model: the values of the declared
// constants and of applications of declared functions.
class Interpretation {
public:
    virtual ~Interpretation() = default;
    virtual Value constant(const std::string& name, const SortRef& sort) = 0;
    // Receives the term as written together with its evaluated arguments. The evaluator's memo
    // keeps a term of the same text from being asked about twice.
    virtual Value apply(const Sexp& application, const std::vector<Value>& args,
                        const SortRef& sort) = 0;
    // Every subterm with the value it evaluated to.
    virtual void observe(const Sexp& term, const Value& value) = 0;
};

// Thrown for terms outside the evaluator's reach. It does not derive from std::exception, so a
// caller has to catch it by this type.
struct Unevaluable {
    std::string what;
};

// Width 4 gives 15. From width 63 on the shift would leave the range of long long, so all bits are
// set instead.
inline long long bv_mask(unsigned width) {
    return width >= 63 ? -1 : (1LL << width) - 1;
}

// Knows the spellings #b, #x and (_ bvN w), and writes *out only when it returns true. Leading
// zeros count for the width: #b0101 is 5 at width 4.
inline bool bv_literal(const Sexp& s, Value* out) {
    auto sort = std::make_shared<Sort>();
    sort->kind = Sort::BV;
    if (s.is_atom() && s.atom.rfind("#b", 0) == 0) {
        sort->width = static_cast<unsigned>(s.atom.size() - 2);
        *out = make_number(sort, std::stoll(s.atom.substr(2), nullptr, 2));
        return true;
    }
    // Takes up to 15 digits, 60 bits. A longer one is no literal here and ends in compute() as an
    // unknown constant.
    if (s.is_atom() && s.atom.rfind("#x", 0) == 0 && s.atom.size() <= 17) {
        sort->width = static_cast<unsigned>(4 * (s.atom.size() - 2));
        *out = make_number(sort, static_cast<long long>(std::stoull(s.atom.substr(2), nullptr, 16)));
        return true;
    }
    if (!s.is_atom() && s.items.size() == 3 && s.items[0].atom == "_" &&
        s.items[1].atom.rfind("bv", 0) == 0) {
        // The value is reduced to the width: (_ bv20 4) becomes 20 & 15 = 4.
        sort->width = static_cast<unsigned>(std::stoul(s.items[2].atom));
        *out = make_number(sort, std::stoll(s.items[1].atom.substr(2)) & bv_mask(sort->width));
        return true;
    }
    return false;
}

inline SortRef bool_sort() {
    return std::make_shared<Sort>();
}

class Evaluator {
public:
    // Both are kept as references and have to outlive the evaluator.
    Evaluator(const Declarations& decls, Interpretation& model) : decls_(decls), model_(model) {}

    // Memoised by text, so a subterm that occurs many times is computed and observed once. The
    // memo is never cleared, so one evaluator fits one fixed interpretation.
    Value eval(const Sexp& t) {
        const std::string k = t.text();
        auto found = memo_.find(k);
        if (found != memo_.end()) {
            return found->second;
        }
        // compute() evaluates the subterms first. If it throws, the term is neither observed nor
        // remembered.
        Value v = compute(t);
        model_.observe(t, v);
        memo_[k] = v;
        return v;
    }

private:
    static Value boolean(bool b) { return make_number(bool_sort(), b ? 1 : 0); }

    Value compute(const Sexp& t) {
        Value literal;
        // Comes first because (_ bv5 8) is a list with the head "_", which would otherwise be
        // taken for an operator.
        if (bv_literal(t, &literal)) {
            return literal;
        }
        if (t.is_atom()) {
            if (t.atom == "true" || t.atom == "false") {
                return boolean(t.atom == "true");
            }
            if (t.atom[0] >= '0' && t.atom[0] <= '9') {
                auto sort = std::make_shared<Sort>();
                sort->kind = Sort::INT;
                return make_number(sort, std::stoll(t.atom));
            }
            const Function* f = decls_.find(t.atom);
            // A function with arguments cannot stand alone as a value, so its bare name is refused
            // too.
            if (!f || !f->args.empty()) {
                throw Unevaluable{"unknown constant " + t.atom};
            }
            return model_.constant(t.atom, f->result);
        }
        // The head is itself a list: a qualified or an indexed operator.
        if (!t.items[0].is_atom()) {
            // ((as const (Array I E)) e)
            if (t.items[0].is_call("as") && t.items[0].items.size() == 3 &&
                t.items[0].items[1].atom == "const") {
                return constant_array(sort_of(t.items[0].items[2]), eval(t.items[1]));
            }
            // ((_ extract m l) x)
            if (t.items[0].items.size() == 4 && t.items[0].items[1].atom == "extract") {
                const unsigned m = static_cast<unsigned>(std::stoul(t.items[0].items[2].atom));
                const unsigned l = static_cast<unsigned>(std::stoul(t.items[0].items[3].atom));
                Value x = eval(t.items[1]);
                auto sort = std::make_shared<Sort>();
                sort->kind = Sort::BV;
                // Bits m down to l, both included. For (_ extract 3 2) of 13, binary 1101, the
                // width is 2 and the result (13 >> 2) & 3 = 3.
                sort->width = m - l + 1;
                return make_number(sort, (x.number >> l) & bv_mask(sort->width));
            }
            throw Unevaluable{"no evaluation of " + t.text()};
        }
        const std::string& op = t.items[0].atom;
        std::vector<Value> a;
        // The arguments of ite wait, so that only the chosen branch is evaluated; the other may
        // even be unevaluable.
        if (op != "ite") {
            for (std::size_t k = 1; k < t.items.size(); ++k) {
                a.push_back(eval(t.items[k]));
            }
        }
        // Declared names are looked up before the built-in operators below.
        if (const Function* f = decls_.find(op)) {
            return model_.apply(t, a, f->result);
        }
        if (op == "ite") {
            return eval(t.items[1]).number ? eval(t.items[2]) : eval(t.items[3]);
        }
        if (op == "not") {
            return boolean(a[0].number == 0);
        }
        if (op == "and" || op == "or") {
            // Both folds run together and op picks one. The arguments were all evaluated above, so
            // nothing is cut short.
            bool all = true;
            bool any = false;
            for (const Value& v : a) {
                all = all && v.number != 0;
                any = any || v.number != 0;
            }
            return boolean(op == "and" ? all : any);
        }
        if (op == "=>") {
            return boolean(a[0].number == 0 || a[1].number != 0);
        }
        if (op == "xor") {
            return boolean((a[0].number != 0) != (a[1].number != 0));
        }
        if (op == "=") {
            bool all = true;
            for (std::size_t k = 1; k < a.size(); ++k) {
                // Comparing with the first argument is enough, since equality of keys is
                // transitive.
                all = all && same(a[0], a[k]);
            }
            return boolean(all);
        }
        if (op == "distinct") {
            bool apart = true;
            for (std::size_t k = 0; k < a.size(); ++k) {
                for (std::size_t m = k + 1; m < a.size(); ++m) {
                    apart = apart && !same(a[k], a[m]);
                }
            }
            return boolean(apart);
        }
        if (op == "select") {
            return read(a[0], a[1]);
        }
        if (op == "store") {
            return write(a[0], a[1], a[2]);
        }
        if (op == "+" || op == "*") {
            // Starts from the neutral element, 0 for a sum and 1 for a product.
            long long r = op == "+" ? 0 : 1;
            for (const Value& v : a) {
                r = op == "+" ? r + v.number : r * v.number;
            }
            return make_number(a[0].sort, r);
        }
        if (op == "-") {
            if (a.size() == 1) {
                return make_number(a[0].sort, -a[0].number);
            }
            return make_number(a[0].sort, a[0].number - a[1].number);
        }
        if (op == "<=") {
            return boolean(a[0].number <= a[1].number);
        }
        if (op == "<") {
            return boolean(a[0].number < a[1].number);
        }
        if (op == ">=") {
            return boolean(a[0].number >= a[1].number);
        }
        if (op == ">") {
            return boolean(a[0].number > a[1].number);
        }
        // An operator with this prefix that matches no case below falls through to the throw at
        // the end.
        if (op.rfind("bv", 0) == 0) {
            const long long mask = bv_mask(a[0].sort->width);
            const long long x = a[0].number;
            const long long y = a.size() > 1 ? a[1].number : 0;
            if (op == "bvadd") {
                // Masking gives arithmetic modulo 2^width: at width 4, 9 + 9 = 18 becomes 2, and
                // below 2 - 3 = -1 becomes 15.
                return make_number(a[0].sort, (x + y) & mask);
            }
            if (op == "bvsub") {
                return make_number(a[0].sort, (x - y) & mask);
            }
            if (op == "bvmul") {
                return make_number(a[0].sort, (x * y) & mask);
            }
            if (op == "bvand") {
                // And, or and xor of operands in range stay in range, so they need no mask; bvnot
                // sets the high bits and does.
                return make_number(a[0].sort, x & y);
            }
            if (op == "bvor") {
                return make_number(a[0].sort, x | y);
            }
            if (op == "bvxor") {
                return make_number(a[0].sort, x ^ y);
            }
            if (op == "bvnot") {
                return make_number(a[0].sort, ~x & mask);
            }
            if (op == "bvneg") {
                return make_number(a[0].sort, -x & mask);
            }
            if (op == "bvult") {
                return boolean(x < y);
            }
            if (op == "bvule") {
                return boolean(x <= y);
            }
        }
        if (op == "concat") {
            auto sort = std::make_shared<Sort>();
            sort->kind = Sort::BV;
            sort->width = a[0].sort->width + a[1].sort->width;
            // The first operand takes the high bits: #b10 and #b011 give (2 << 3) | 3 = 19 at
            // width 5.
            return make_number(sort, (a[0].number << a[1].sort->width) | a[1].number);
        }
        throw Unevaluable{"no evaluation of " + t.text()};
    }

    const Declarations& decls_;
    Interpretation& model_;
    std::map<std::string, Value> memo_;
};

} // namespace arr_oracle

#endif
