// Helpers shared by the tests of the bit-vector, floating-point and array
// terms: table checks of indexed operator families (names, types, tags,
// indices, exclusive recognisers) and small term helpers.
#ifndef TESTS_ZENTROV_TERMS_THEORYTESTING_H
#define TESTS_ZENTROV_TERMS_THEORYTESTING_H

#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace theorytesting {

using zent::DataType;
using zent::Symbol;
using zent::Term;
using zent::TermManager;
using Indices = std::vector<unsigned long>;
using Recogniser = std::function<bool(const TermManager&, const Symbol*, Indices&)>;

inline const Term* make_constant(TermManager& tm, const char* name, const DataType* type) {
    return tm.make_constant(tm.make_symbol(name, type));
}

inline std::string symbol_name(const Term* t) {
    return t->get_symbol()->get_name();
}

inline std::string type_text(const Term* t) {
    return t->get_symbol()->get_output_type()->to_str();
}

// The message of the term manager's refusal, or "(no error)".
inline std::string refusal_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const TermManager::error& e) {
        return e.get_msg();
    }
    return "(no error)";
}

// Out-parameters start at this value, so that an untouched one shows.
constexpr unsigned long UNTOUCHED = 99;

// One family member: how to make it, what it is called and typed, and what
// its family's recogniser reads back.
struct Family {
    const char* name;
    std::function<const Symbol*(TermManager&)> make;
    zent::SymbolTag::tag tag;
    std::string type;
    Recogniser recognise;
    Indices indices;
};

inline Recogniser recogniser(bool (TermManager::*is)(const Symbol*, unsigned long*) const) {
    return [is](const TermManager& tm, const Symbol* s, Indices& out) {
        out.assign(1, UNTOUCHED);
        return (tm.*is)(s, &out[0]);
    };
}

inline Recogniser recogniser(bool (TermManager::*is)(const Symbol*, unsigned long*, unsigned long*)
                                 const) {
    return [is](const TermManager& tm, const Symbol* s, Indices& out) {
        out.assign(2, UNTOUCHED);
        return (tm.*is)(s, &out[0], &out[1]);
    };
}

inline Recogniser recogniser(bool (TermManager::*is)(const Symbol*, unsigned long*, unsigned long*,
                                                     unsigned long*) const) {
    return [is](const TermManager& tm, const Symbol* s, Indices& out) {
        out.assign(3, UNTOUCHED);
        return (tm.*is)(s, &out[0], &out[1], &out[2]);
    };
}

inline Recogniser recogniser(bool (TermManager::*is)(const Symbol*, unsigned long*, unsigned long*,
                                                     unsigned long*, unsigned long*) const) {
    return [is](const TermManager& tm, const Symbol* s, Indices& out) {
        out.assign(4, UNTOUCHED);
        return (tm.*is)(s, &out[0], &out[1], &out[2], &out[3]);
    };
}

// Each member is made once under its backquoted name, with its type and tag,
// and its recogniser gives its indices back.
inline void expect_members(TermManager& tm, const std::vector<Family>& families) {
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        const Symbol* s = f.make(tm);
        EXPECT_EQ(std::string(s->get_name()), f.name);
        EXPECT_EQ(f.make(tm), s);
        EXPECT_EQ(tm.get_signature()->get_symbol(f.name), s);
        EXPECT_EQ(s->get_type()->to_str(), f.type);
        EXPECT_EQ(tm.get_tag(s), f.tag);
        EXPECT_TRUE(tm.is_interpreted(s));
        Indices got;
        EXPECT_TRUE(f.recognise(tm, s, got));
        EXPECT_EQ(got, f.indices);
    }
}

// Each recogniser answers true for its own family's member only, and leaves
// its out-parameters alone when it answers false, also for the other symbols.
inline void expect_exclusive_recognisers(TermManager& tm, const std::vector<Family>& families,
                                         const std::vector<const Symbol*>& others) {
    std::vector<const Symbol*> symbols;
    for (const Family& f : families) {
        symbols.push_back(f.make(tm));
    }
    symbols.insert(symbols.end(), others.begin(), others.end());
    for (std::size_t i = 0; i < families.size(); ++i) {
        for (std::size_t j = 0; j < symbols.size(); ++j) {
            Indices got;
            bool answer = families[i].recognise(tm, symbols[j], got);
            EXPECT_EQ(answer, i == j) << families[i].name << " on " << symbols[j]->get_name();
            if (!answer) {
                EXPECT_EQ(got, Indices(got.size(), UNTOUCHED));
            }
        }
    }
}

} // namespace theorytesting

#endif
