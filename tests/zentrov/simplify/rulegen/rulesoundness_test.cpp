// Every generated rule, offered instances of its own pattern at widths 1 to
// 4, rewrites only into equivalent terms and leaves the result slot alone
// when it declines. The pattern is read from the rule's text by a reader of
// the test's own.
#include "zentrov/simplify/normalizer.h"

#include "tests/zentrov/simplify/simplifytesting.h"

#include <cctype>
#include <cstring>
#include <map>
#include <set>

namespace {

using namespace simplifytesting;
using Rule = zent::TermNormalizer::norm_fun;

// ---- The pattern of a rule text ---------------------------------------------

struct Pattern {
    // The kind decides which fields count: APP uses op, indices and args, EQ has its two sides in
    // args, VAR uses name and LITERAL uses value. VAR is the default, so the reader need not set
    // it.
    enum Kind { APP, EQ, VAR, LITERAL } kind = VAR;
    std::string op;
    // Names of index variables, kept apart from args because they stand for plain numbers and not
    // for terms with a width.
    std::vector<std::string> indices;
    std::vector<Pattern> args;
    std::string name;
    long value = 0;
    // Differs for each position in the pattern, even where a variable name is repeated. Widths
    // uses it as an array index.
    int id = 0;
};

// A recursive-descent reader. All calls share the cursor i_, and each read() leaves it just behind
// the piece it has consumed.
class PatternReader {
public:
    explicit PatternReader(const std::string& text) : s_(text) {}

    // The first character or word settles the kind: an opening bracket starts an equality, a digit
    // or minus a literal, a word followed by a bracket an application, and any other word a
    // variable. In extract(h, l, t), h and l become indices and t the one argument.
    Pattern read() {
        Pattern p;
        // Taken before the operands are read, so the root gets 0 and a parent has a smaller id
        // than its operands.
        p.id = next_id_++;
        if (s_[i_] == '(') {
            ++i_;
            p.kind = Pattern::EQ;
            p.args.push_back(read());
            expect(" == ");
            p.args.push_back(read());
            expect(")");
            return p;
        }
        std::string word = token();
        // The cast is needed because std::isdigit is undefined for negative char values.
        if (word[0] == '-' || std::isdigit(static_cast<unsigned char>(word[0]))) {
            p.kind = Pattern::LITERAL;
            p.value = std::stol(word);
            return p;
        }
        // The end of the text is tested first, since a variable may be the last thing in it.
        if (i_ >= s_.size() || s_[i_] != '(') {
            p.name = word;
            return p;
        }
        ++i_;
        p.kind = Pattern::APP;
        p.op = word;
        // Leading arguments of these operators are numbers, not terms, and must be taken off
        // before operands are read. Otherwise they would be treated as term variables and given
        // widths.
        int indices = word == "extract" ? 2
                      : (word == "zext" || word == "sext" || word == "bvrol" || word == "bvror")
                          ? 1
                          : 0;
        for (int k = 0; k < indices; ++k) {
            p.indices.push_back(token());
            expect(", ");
        }
        for (;;) {
            p.args.push_back(read());
            // A closing bracket ends the list, and the check after the loop consumes it.
            if (s_.compare(i_, 2, ", ") != 0) {
                break;
            }
            i_ += 2;
        }
        expect(")");
        return p;
    }

private:
    // The minus sign is accepted so that a literal such as -1 comes out as one token.
    std::string token() {
        std::size_t start = i_;
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) ||
                                  s_[i_] == '_' || s_[i_] == '-')) {
            ++i_;
        }
        return s_.substr(start, i_ - start);
    }
    // Returns void because ASSERT_EQ needs that. A mismatch leaves this function before the cursor
    // moves and records a fatal failure, which check_all looks for after each rule.
    void expect(const char* text) {
        ASSERT_EQ(s_.compare(i_, std::strlen(text), text), 0) << s_ << " at " << i_;
        i_ += std::strlen(text);
    }

    std::string s_;
    std::size_t i_ = 0;
    int next_id_ = 0;
};

// Splits at the commas outside brackets.
std::vector<std::string> top_level_items(const std::string& text) {
    std::vector<std::string> out;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')') {
            --depth;
        } else if (text[i] == ',' && depth == 0) {
            out.push_back(text.substr(start, i - start));
            // Skips the comma and the space after it.
            start = i + 2;
        }
    }
    // The last item has no comma behind it and is added here. Empty text gives an empty list.
    if (start < text.size()) {
        out.push_back(text.substr(start));
    }
    return out;
}

// Names come out in order of appearance, with the function's own name first: identity(a, b) gives
// identity, a, b. Callers therefore find the first argument at position 1. Plain numbers are
// skipped.
std::vector<std::string> identifiers(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        if (std::isalpha(static_cast<unsigned char>(text[i]))) {
            std::size_t start = i;
            while (i < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
                ++i;
            }
            out.push_back(text.substr(start, i - start));
        } else {
            ++i;
        }
    }
    return out;
}

// A rule's pattern, its variables and what its conditions ask of them.
struct RuleShape {
    Pattern pattern;
    // Sorted by name, which fixes the order in which check creates fresh variables.
    std::set<std::string> term_vars;
    // Each index with the largest value tried.
    std::map<std::string, unsigned long> index_vars;
    // The (high, low) index pairs of extractions.
    std::vector<std::pair<std::string, std::string>> ranges;
    // Variables standing for numerals: c-variables and compared t-variables.
    std::set<std::string> numerals;
    // Second occurrences tied to first ones by identity.
    std::map<std::string, std::string> same_as;

    // Cuts the text between the opening bracket and the arrow into items. The first is the pattern
    // and the rest are conditions, which decide how check fills each variable. The caller must
    // pass a text that starts with rewrite(.
    explicit RuleShape(const std::string& text) {
        const std::string head = "rewrite(";
        std::size_t arrow = text.rfind(") >> ");
        std::vector<std::string> items =
            top_level_items(text.substr(head.size(), arrow - head.size()));
        PatternReader reader(items[0]);
        pattern = reader.read();
        // Must come before the conditions are read, since they look names up in term_vars.
        collect(pattern);
        for (std::size_t k = 1; k < items.size(); ++k) {
            const std::string& c = items[k];
            std::vector<std::string> names = identifiers(c);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (c.rfind("const(", 0) == 0) {
                numerals.insert(names[1]);
            } else if (c.rfind("identity(", 0) == 0) {
                // Maps the second name to the first. The second then gets no choice of its own and
                // takes the first one's term in try_instance.
                same_as[names[2]] = names[1];
            } else if (c.rfind("pow2(", 0) == 0 || c.rfind("varvalue(", 0) == 0) {
                numerals.insert(names[1]);
            } else if (c[0] == '(' || c.rfind("fits(", 0) == 0) {
                for (const std::string& n : names) {
                    // A comparison may also mention index variables. Those are already enumerated
                    // as numbers, so they are passed over here.
                    if (term_vars.count(n)) {
                        numerals.insert(n);
                    }
                }
            }
        }
    }

    void collect(const Pattern& p) {
        if (p.kind == Pattern::VAR) {
            term_vars.insert(p.name);
        }
        // Rotations beyond twice the width, extensions and extractions up
        // to results of a few bits more than the operands.
        unsigned long limit = p.op == "bvrol" || p.op == "bvror" ? 9 : p.op == "extract" ? 7 : 4;
        // With operands of at most 4 bits, a rotation by 9 is more than twice the width, and 7 is
        // the top bit of two 4-bit terms concatenated.
        for (const std::string& i : p.indices) {
            index_vars[i] = limit;
        }
        if (p.op == "extract") {
            ranges.emplace_back(p.indices[0], p.indices[1]);
        }
        for (const Pattern& a : p.args) {
            collect(a);
        }
    }
};

// ---- Width classes ------------------------------------------------------------

// Positions that must have one width, by union-find over pattern ids; a
// class is Boolean when it holds a condition of an if-then-else.
class Widths {
public:
    // Every node must be its own parent before relate starts joining them.
    explicit Widths(const Pattern& root) {
        grow(root);
        relate(root);
    }

    // Each step points a node at its grandparent, which shortens the path for later lookups.
    int find(int a) {
        while (parent_[a] != a) {
            a = parent_[a] = parent_[parent_[a]];
        }
        return a;
    }
    void join(int a, int b) { parent_[find(a)] = find(b); }
    // Looks up the root, so booleans_ has to hold current roots. The end of relate sees to that.
    bool boolean(int id) { return booleans_.count(find(id)) > 0; }

private:
    void grow(const Pattern& p) {
        // Grows the array on demand, as the number of nodes is not known beforehand.
        if (static_cast<int>(parent_.size()) <= p.id) {
            parent_.resize(p.id + 1);
        }
        parent_[p.id] = p.id;
        for (const Pattern& a : p.args) {
            grow(a);
        }
    }

    // Joins positions that the operator forces to one width. An equality or comparison ties its
    // two sides but not its own result, which is Boolean. An if-then-else ties its branches to the
    // result and marks the condition. In extract(h, l, bvadd(t, s)), the sum, t and s share a
    // class, while the extraction has its own.
    void relate(const Pattern& p) {
        static const std::set<std::string> separate = {"extract", "concat", "zext", "sext"};
        static const std::set<std::string> predicates = {"bvult", "bvule", "bvslt", "bvsle"};
        if (p.kind == Pattern::EQ || (p.kind == Pattern::APP && predicates.count(p.op))) {
            join(p.args[0].id, p.args[1].id);
        } else if (p.kind == Pattern::APP && p.op == "ite") {
            booleans_.insert(p.args[0].id);
            join(p.args[1].id, p.id);
            join(p.args[2].id, p.id);
        } else if (p.kind == Pattern::APP && !separate.count(p.op)) {
            for (const Pattern& a : p.args) {
                join(a.id, p.id);
            }
        }
        for (const Pattern& a : p.args) {
            relate(a);
        }
        // Joins made for the operands may have put a marked root under another one, so the marks
        // are moved to the present roots.
        std::set<int> roots;
        for (int b : booleans_) {
            roots.insert(find(b));
        }
        booleans_ = roots;
    }

    std::vector<int> parent_;
    std::set<int> booleans_;
};

// ---- Instances ----------------------------------------------------------------

class RuleSoundness : public Simplifying {
protected:
    struct Stats {
        long instances = 0;
        long applied = 0;
    };

    // Width 0 stands for Boolean. The width is part of the name, so fresh("t", 3) asks for t_w3
    // and fresh("t", 0) for t_bool, each with the current flavour in front.
    const Term* fresh(const std::string& name, unsigned width) {
        std::string full =
            flavour_ + name + (width == 0 ? std::string("_bool") : "_w" + std::to_string(width));
        return width == 0 ? bool_var(full.c_str()) : bv_var(full.c_str(), width);
    }

    const Term* numeral(long value, unsigned width) {
        // A reference into the map, null on first use, so the assignment below also fills the
        // cache.
        const Term*& t = numerals_[{value, width}];
        if (!t) {
            t = bv(value, width);
        }
        return t;
    }

    // The instance under the current choices, or null when they do not
    // type.
    const Term* build(const Pattern& p, Widths& widths, const std::map<int, unsigned>& width_of,
                      const std::map<std::string, const Term*>& vars,
                      const std::map<std::string, unsigned long>& indices) {
        switch (p.kind) {
        case Pattern::VAR:
            return vars.at(p.name);
        case Pattern::LITERAL: {
            unsigned w = width_of.at(widths.find(p.id));
            // A negative literal becomes the mask of its class's width, whatever its size, so it
            // needs no fixed width in the rule text.
            return numeral(p.value < 0 ? static_cast<long>(termeval::mask(w)) : p.value, w);
        }
        case Pattern::EQ:
        case Pattern::APP:
            break;
        }
        // Choices that do not type give no instance (checked here: refusals
        // by the manager would cost an exception each).
        std::vector<const Term*> a;
        for (const Pattern& arg : p.args) {
            const Term* built = build(arg, widths, width_of, vars, indices);
            // One operand that does not type makes the whole instance void.
            if (!built) {
                return nullptr;
            }
            a.push_back(built);
        }
        auto type = [](const Term* t) { return t->get_symbol()->get_output_type(); };
        std::vector<unsigned long> i;
        for (const std::string& name : p.indices) {
            i.push_back(indices.at(name));
        }
        if (p.kind == Pattern::EQ) {
            // The two sides may still differ in width here. If an extraction yields 2 bits while
            // its class was given 3, the literal opposite has 3 bits and the instance is dropped.
            return type(a[0]) == type(a[1]) ? tm.make_equal(a[0], a[1]) : nullptr;
        }
        unsigned long w = 0;
        // Takes the width from the last operand, which for an extraction is the term being cut.
        bool bits = tm.is_bv_type(type(a.back()), &w);
        // Handled before the bit-vector test, because the branches may be Boolean.
        if (p.op == "ite") {
            return type(a[1]) == type(a[2]) ? tm.make_term_ite(a[0], a[1], a[2]) : nullptr;
        }
        // The high index must lie inside the operand and the low one must not exceed it.
        if (!bits || (p.op == "extract" && (i[0] >= w || i[1] > i[0]))) {
            return nullptr;
        }
        // Concatenation is exempt because its operands may have different widths.
        if (a.size() == 2 && p.op != "concat" && type(a[0]) != type(a[1])) {
            return nullptr;
        }
        using Binary = const Term* (TermManager::*)(const Term*, const Term*);
        // Maps the operator names in rule texts to the manager's methods, so that the two-operand
        // operators share a single call.
        static const std::map<std::string, Binary> binary = {
            {"bvadd", &TermManager::make_bv_add},   {"bvsub", &TermManager::make_bv_sub},
            {"bvmul", &TermManager::make_bv_mul},   {"bvudiv", &TermManager::make_bv_udiv},
            {"bvsdiv", &TermManager::make_bv_sdiv}, {"bvurem", &TermManager::make_bv_urem},
            {"bvsrem", &TermManager::make_bv_srem}, {"bvlshl", &TermManager::make_bv_lshl},
            {"bvlshr", &TermManager::make_bv_lshr}, {"bvashr", &TermManager::make_bv_ashr},
            {"bvand", &TermManager::make_bv_and},   {"bvor", &TermManager::make_bv_or},
            {"bvxor", &TermManager::make_bv_xor},   {"bvult", &TermManager::make_bv_ult},
            {"bvule", &TermManager::make_bv_ule},   {"bvslt", &TermManager::make_bv_slt},
            {"bvsle", &TermManager::make_bv_sle},   {"concat", &TermManager::make_bv_concat}};
        auto found = binary.find(p.op);
        if (found != binary.end()) {
            return (tm.*found->second)(a[0], a[1]);
        }
        if (p.op == "bvneg") {
            return tm.make_bv_neg(a[0]);
        }
        if (p.op == "bvnot") {
            return tm.make_bv_not(a[0]);
        }
        if (p.op == "ite") {
            return tm.make_term_ite(a[0], a[1], a[2]);
        }
        if (p.op == "extract") {
            return tm.make_bv_extract(i[0], i[1], a[0]);
        }
        if (p.op == "zext") {
            return tm.make_bv_zero_extend(i[0], a[0]);
        }
        if (p.op == "sext") {
            return tm.make_bv_sign_extend(i[0], a[0]);
        }
        if (p.op == "bvrol") {
            return tm.make_bv_rotate_left(i[0], a[0]);
        }
        if (p.op == "bvror") {
            return tm.make_bv_rotate_right(i[0], a[0]);
        }
        // An operator unknown to this reader stops the test loudly instead of leaving its rule
        // unchecked.
        throw std::logic_error("no builder for " + p.op);
    }

    // Every instance of the rule's pattern at widths 1 to 4.
    Stats check(const Rule& rule) {
        Stats stats;
        RuleShape shape(rule.get_signature());
        // Read from the pattern alone, so the conditions have no part in the width classes.
        Widths widths(shape.pattern);
        // The classes that need a width: those of variables and literals.
        std::map<int, std::vector<std::string>> class_vars;
        std::set<int> classes;
        std::function<void(const Pattern&)> visit = [&](const Pattern& p) {
            if (p.kind == Pattern::VAR || p.kind == Pattern::LITERAL) {
                int c = widths.find(p.id);
                // A Boolean class gets no width. Its variables are still recorded below, and
                // choose_indices recognises them by their class being absent from classes.
                if (!widths.boolean(p.id)) {
                    classes.insert(c);
                }
                if (p.kind == Pattern::VAR) {
                    class_vars[c].push_back(p.name);
                }
            }
            for (const Pattern& a : p.args) {
                visit(a);
            }
        };
        visit(shape.pattern);
        std::vector<int> class_list(classes.begin(), classes.end());
        std::vector<std::string> index_list;
        for (const auto& entry : shape.index_vars) {
            index_list.push_back(entry.first);
        }
        std::map<std::string, int> var_class;
        for (const auto& entry : class_vars) {
            for (const std::string& v : entry.second) {
                var_class[v] = entry.first;
            }
        }
        std::vector<std::string> numeral_list;
        for (const std::string& v : shape.numerals) {
            // Tied names are left out because their value is copied, not chosen.
            if (!shape.same_as.count(v)) {
                numeral_list.push_back(v);
            }
        }
        // Keeps a term reached through several choices from being tried and counted twice.
        std::set<const Term*> seen;
        std::map<int, unsigned> width_of;
        std::map<std::string, unsigned long> indices;
        std::map<std::string, const Term*> vars;

        // The choices nest as widths, indices, numerals and then try_instance. Widths come first
        // because they settle both the fresh variables and the range of each numeral. These are
        // std::function objects so that each can call itself.
        std::function<void(std::size_t)> choose_numerals;
        auto try_instance = [&]() {
            // Copied for every instance, after the numerals are set, since the first name may have
            // just received a new value.
            for (const auto& tie : shape.same_as) {
                vars[tie.first] = vars.at(tie.second);
            }
            // With simplification on, the manager could rewrite the instance as it is built, and
            // the rule would never see its own pattern. It stays off while the rule runs too, so
            // the result is judged as the rule made it.
            tm.enable_simplifications(false);
            const Term* instance = nullptr;
            instance = build(shape.pattern, widths, width_of, vars, indices);
            if (!instance || !seen.insert(instance).second) {
                // The early return must switch simplification back on as well.
                tm.enable_simplifications(true);
                return;
            }
            ++stats.instances;
            const Term* sentinel = tm.make_true();
            // Starts at a known term, so a rule that writes a different one and then declines is
            // noticed.
            const Term* slot = sentinel;
            // Calls the rule directly on the instance, so no other rule can step in or hide a
            // wrong result.
            bool applied = rule(&tm, instance, &slot);
            tm.enable_simplifications(true);
            if (!applied) {
                EXPECT_EQ(slot, sentinel)
                    << rule.get_signature() << " declined on " << text(instance);
                return;
            }
            ++stats.applied;
            ASSERT_NE(slot, nullptr);
            // A result of another type could not stand in the instance's place.
            EXPECT_TRUE(tm.is_subtype(slot->get_symbol()->get_output_type(),
                                      instance->get_symbol()->get_output_type()))
                << rule.get_signature();
            // Trying all assignments is feasible because variables have at most 4 bits. A failure
            // leaves only this lambda, so the enumeration runs on and check_all stops afterwards.
            ASSERT_TRUE(agree_on_all_assignments(tm, instance, slot, &bits))
                << rule.get_signature();
        };
        choose_numerals = [&](std::size_t k) {
            if (k == numeral_list.size()) {
                try_instance();
                return;
            }
            const std::string& v = numeral_list[k];
            unsigned width = width_of.at(var_class.at(v));
            // Tries every value of the width: 16 at 4 bits, and so 256 pairs for two such
            // numerals.
            for (long value = 0; value < (1L << width); ++value) {
                vars[v] = numeral(value, width);
                choose_numerals(k + 1);
            }
        };
        std::function<void(std::size_t)> choose_indices = [&](std::size_t k) {
            if (k == index_list.size()) {
                for (const auto& range : shape.ranges) {
                    // Drops pairs with the high index below the low one before any variable or
                    // numeral is chosen for them.
                    if (indices.at(range.first) < indices.at(range.second)) {
                        return;
                    }
                }
                // Variables are fresh terms of their class's width.
                for (const std::string& v : shape.term_vars) {
                    // Numerals are set by choose_numerals and tied names by try_instance.
                    if (shape.numerals.count(v) || shape.same_as.count(v)) {
                        continue;
                    }
                    // A variable outside the width classes is a condition, so it is made with
                    // width 0.
                    bool boolean = !var_class.count(v) || !classes.count(var_class.at(v));
                    vars[v] = fresh(v, boolean ? 0 : width_of.at(var_class.at(v)));
                }
                choose_numerals(0);
                return;
            }
            // The limit is included, so a rotation is tried with the ten amounts 0 to 9.
            for (unsigned long value = 0; value <= shape.index_vars.at(index_list[k]); ++value) {
                indices[index_list[k]] = value;
                choose_indices(k + 1);
            }
        };
        std::function<void(std::size_t)> choose_widths = [&](std::size_t k) {
            if (k == class_list.size()) {
                choose_indices(0);
                return;
            }
            // Classes vary independently, so two of them give 16 combinations.
            for (unsigned w = 1; w <= 4; ++w) {
                width_of[class_list[k]] = w;
                choose_widths(k + 1);
            }
        };
        // Fresh variables in name order, and for rules that compare ids
        // also in the reverse order.
        flavour_ = "";
        choose_widths(0);
        if (rule.get_signature().find("prec(") != std::string::npos) {
            flavour_ = "reversed_";
            for (unsigned w = 0; w <= 4; ++w) {
                // Made before the enumeration starts, because choose_indices asks for the
                // variables in name order. The new flavour matters too: names from the first pass
                // already have their ids.
                for (auto v = shape.term_vars.rbegin(); v != shape.term_vars.rend(); ++v) {
                    fresh(*v, w);
                }
            }
            choose_widths(0);
        }
        return stats;
    }

    std::string flavour_;
    // Shared by all rules that a test checks, keyed by value and width, since 1 at 2 bits and 1 at
    // 3 bits are different terms.
    std::map<std::pair<long, unsigned>, const Term*> numerals_;

    void check_all(const zent::TermNormalizer& n) {
        // Walks the tags as consecutive numbers up to and including INT_TO_BV.
        for (unsigned k = 0; k <= zent::SymbolTag::INT_TO_BV; ++k) {
            for (const Rule* rule : n.get_rules(static_cast<zent::SymbolTag::tag>(k))) {
                if (rule->get_signature().rfind("rewrite(", 0) != 0) {
                    continue; // the hand-written array rules
                }
                Stats stats = check(*rule);
                // An ASSERT in a helper leaves only that helper, so the failure has to be asked
                // for here to stop the run.
                if (HasFatalFailure()) {
                    return;
                }
                // Without this a rule whose instances all miss its conditions would pass with
                // nothing checked. It is not fatal, so the remaining rules still run.
                EXPECT_GT(stats.applied, 0) << rule->get_signature() << " never applied in "
                                            << stats.instances << " instances";
            }
        }
    }
};

// Checks the rules that the fixture's simplifier itself holds.
TEST_F(RuleSoundness, ConstructionRules) {
    check_all(simplifier->get_normalizer());
}

// These rules are registered in a normaliser of their own, with the same arguments as in the
// Preprocessing example.
TEST_F(RuleSoundness, PreprocessingRules) {
    zent::TermNormalizer n(&tm);
    zent::register_preprocessing_normalizations(&n, true, false, nullptr);
    check_all(n);
}

} // namespace
