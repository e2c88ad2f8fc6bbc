// The equality solver behind the theory manager and the search engine,
// against brute force over the Ackermann reduction: random clause sets over
// a pool of equality and predicate atoms, under push and pop. Every answer,
// model and equality model is checked, and every conflict, explanation and
// lemma that reached the engine is re-checked in a fresh e-graph, by brute
// force and, with proofs on, by the proof checker.
#include "tests/zentrov/dpll/dpll_testing.h"
#include "tests/zentrov/theory/euf/euf_testing.h"

#include "zentrov/dpll/theorymanager.h"
#include "zentrov/theory/euf/eufsolverinterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace euftesting;
using zent::TheoryLit;
using Clause = std::vector<std::pair<int, bool>>;
using Clauses = std::vector<Clause>;

// The solver of the search, recording what it gives away: each conflict and
// each explanation (with the implied literal negated) must be inconsistent,
// and their proofs must check.
class RecordingEuf : public zent::EufSolverInterface {
public:
    using EufSolverInterface::EufSolverInterface;

    struct Given {
        std::vector<Lit> inconsistent;
        zent::euf::EqProof* proof;
        std::string what;
    };
    std::vector<Given> given;
    // Conflict literals are all true in the search.
    const zent::DpllSolver* engine = nullptr;

    ~RecordingEuf() override {
        for (Given& g : given) {
            if (g.proof) {
                g.proof->unref();
            }
        }
    }

    void get_conflict(std::vector<TheoryLit>& out) override {
        EufSolverInterface::get_conflict(out);
        for (TheoryLit l : out) {
            const int var = engine->proxy_for_term(l.get_term());
            EXPECT_TRUE(var >= 0 &&
                        engine->value(zent::dpll::make_lit(var, l.is_negated())) == zent::l_True)
                << "conflict literal " << (l.is_negated() ? "!" : "") << l.get_term()->to_str()
                << " is not true";
        }
        given.push_back(Given{to_lits(out), take_proof(), "conflict"});
    }
    bool get_explanation(TheoryLit lit, bool required, std::vector<TheoryLit>& out) override {
        if (!EufSolverInterface::get_explanation(lit, required, out)) {
            return false;
        }
        std::vector<Lit> set = to_lits(out);
        set.push_back(Lit{lit.get_term(), lit.is_negated()});
        given.push_back(Given{set, take_proof(), "explanation of " + lit.get_term()->to_str()});
        return true;
    }

private:
    zent::euf::EqProof* take_proof() {
        if (last_proof_) {
            ++last_proof_->ref_count;
        }
        return last_proof_;
    }
};

struct RecordingFactory : zent::TheorySolverFactory {
    std::unique_ptr<zent::EufSolverInterface> make_euf(zent::Configuration::Theory::Euf* c,
                                                       zent::TermManager* tm) override {
        auto s = std::make_unique<RecordingEuf>(c, tm);
        euf = s.get();
        return s;
    }
    RecordingEuf* euf = nullptr;
};

struct Settings {
    const char* name;
    std::function<void(zent::Configuration&)> apply;
};

// Atoms whose terms take Boolean arguments: k and q are declared over Int
// and applied, without type checking, to Boolean constants and atoms.
class BooleanArgumentGenerator {
public:
    BooleanArgumentGenerator(Vocabulary& v, Generator& gen) : v_(v), gen_(gen) {
        const zent::DataType* i = v.tm.get_integer_type();
        k_ = v.tm.make_symbol("k", v.tm.get_function_type({i}, i));
        q_ = v.tm.make_symbol("q", v.tm.get_function_type({i}, v.tm.get_bool_type()));
        b_ = {v.b0, v.b1, v.constant("b2", v.tm.get_bool_type())};
    }

    // Equalities over terms with Boolean arguments, predicates over Boolean
    // arguments, and the Boolean constants themselves.
    Lit literal() {
        const bool positive = gen_.pick(2) == 0;
        switch (gen_.pick(5)) {
        case 0:
            return Lit{b_[static_cast<std::size_t>(gen_.pick(3))], positive};
        case 1:
            return Lit{unchecked(q_, boolean(1)), positive};
        default:
            return Lit{v_.eq(integer(), integer()), positive};
        }
    }

private:
    const Term* boolean(int depth) {
        switch (gen_.pick(depth > 0 ? 6 : 5)) {
        case 0:
            return v_.app(v_.p, {v_.x[static_cast<std::size_t>(gen_.pick(2))]});
        case 1:
            return v_.eq(v_.x[0], v_.x[static_cast<std::size_t>(1 + gen_.pick(2))]);
        case 5:
            return unchecked(q_, boolean(depth - 1));
        default:
            return b_[static_cast<std::size_t>(gen_.pick(3))];
        }
    }

    const Term* integer() {
        switch (gen_.pick(4)) {
        case 0:
            return v_.x[static_cast<std::size_t>(gen_.pick(3))];
        case 1:
            return v_.app(v_.f, {unchecked(k_, boolean(1))});
        default:
            return unchecked(k_, boolean(1));
        }
    }

    const Term* unchecked(const zent::Symbol* s, const Term* arg) {
        v_.tm.enable_typechecking(false);
        const Term* t = v_.app(s, {arg});
        v_.tm.enable_typechecking(true);
        return t;
    }

    Vocabulary& v_;
    Generator& gen_;
    const zent::Symbol* k_;
    const zent::Symbol* q_;
    std::vector<const Term*> b_;
};

class Problem {
public:
    // With Boolean arguments, the atoms come from BooleanArgumentGenerator
    // and the models are checked on every variable with a term, including
    // those the manager made for arguments.
    Problem(unsigned seed, const Settings& settings, bool boolean_arguments = false)
        : v_(e_.tm), gen_(v_, seed, 5), all_vars_(boolean_arguments) {
        std::unique_ptr<BooleanArgumentGenerator> with_args;
        if (boolean_arguments) {
            with_args = std::make_unique<BooleanArgumentGenerator>(v_, gen_);
        }
        set_up(settings);
        // Distinct atoms, while the brute force stays cheap.
        std::vector<Lit> lits;
        for (int tries = 0; atoms_.size() < 7 && tries < 60; ++tries) {
            const Lit l = with_args ? with_args->literal() : gen_.literal();
            bool known = false;
            for (const Term* a : atoms_) {
                known = known || a == l.atom;
            }
            if (known || l.atom == e_.tm.make_true() || l.atom == e_.tm.make_false()) {
                continue;
            }
            lits.push_back(Lit{l.atom, true});
            if (BruteForce(e_.tm, lits).free_terms() > 8) {
                lits.pop_back();
                continue;
            }
            atoms_.push_back(l.atom);
        }
        // Which assignments of all atoms the theory allows, found when asked.
        consistent_.assign(1u << atoms_.size(), -1);
    }
    // The atoms that the function makes over the problem's term manager, for
    // clauses whose answer the caller knows.
    Problem(const Settings& settings,
            const std::function<std::vector<const Term*>(TermManager&)>& make_atoms)
        : v_(e_.tm), gen_(v_, 0, 5), all_vars_(false) {
        set_up(settings);
        atoms_ = make_atoms(e_.tm);
    }
    ~Problem() { e_->set_theory_manager(nullptr); }

    int num_atoms() const { return static_cast<int>(atoms_.size()); }
    dplltesting::Probe& engine() { return *e_; }
    Generator& gen() { return gen_; }
    TermManager& tm() { return e_.tm; }
    RecordingEuf& euf() { return *factory_.euf; }

    std::vector<Lit> assignment(std::uint32_t a) const {
        std::vector<Lit> out;
        for (std::size_t i = 0; i < atoms_.size(); ++i) {
            out.push_back(Lit{atoms_[i], ((a >> i) & 1) != 0});
        }
        return out;
    }

    void add(const Clause& clause) {
        std::vector<dplltesting::Lit> lits;
        for (const auto& [atom, positive] : clause) {
            int var = -1;
            e_->make_proxy(atoms_[static_cast<std::size_t>(atom)], var);
            lits.push_back(dplltesting::make_lit(var, !positive));
        }
        e_->add_clause_inplace(lits, false, true);
    }

    bool expected(const Clauses& clauses) {
        for (std::uint32_t a = 0; a < consistent_.size(); ++a) {
            bool all = true;
            for (const Clause& c : clauses) {
                bool some = false;
                for (const auto& [atom, positive] : c) {
                    some = some || (((a >> atom) & 1) != 0) == positive;
                }
                all = all && some;
            }
            if (all && consistent_[a] < 0) {
                consistent_[a] = brute_force_satisfiable(e_.tm, assignment(a)) ? 1 : 0;
            }
            if (all && consistent_[a] == 1) {
                return true;
            }
        }
        return false;
    }

    // The Boolean model satisfies the clauses and the theory; the equality
    // model gives equal values exactly to the sides of true equalities, true
    // and false to predicates, and equal values to congruent applications.
    void check_model(const Clauses& clauses) {
        std::vector<Lit> assigned;
        std::map<int, bool> value;
        for (int i = 0; i < num_atoms(); ++i) {
            const int var = e_->proxy_for_term(atoms_[static_cast<std::size_t>(i)]);
            if (var >= 0 && e_->get_model_value(var) != zent::l_Undef) {
                value[i] = e_->get_model_value(var) == zent::l_True;
                assigned.push_back(Lit{atoms_[static_cast<std::size_t>(i)], value[i]});
            }
        }
        const std::vector<const Term*>& terms = e_->get_var_terms();
        for (int var = 0; all_vars_ && var < static_cast<int>(terms.size()); ++var) {
            const Term* t = terms[static_cast<std::size_t>(var)];
            const bool pooled = std::find(atoms_.begin(), atoms_.end(), t) != atoms_.end();
            if (t && !pooled && e_->get_model_value(var) != zent::l_Undef) {
                assigned.push_back(Lit{t, e_->get_model_value(var) == zent::l_True});
            }
        }
        EXPECT_TRUE(brute_force_satisfiable(e_.tm, assigned)) << lits_text(assigned);
        for (const Clause& c : clauses) {
            bool some = false;
            for (const auto& [atom, positive] : c) {
                some = some || (value.count(atom) && value[atom] == positive);
            }
            EXPECT_TRUE(some);
        }
        zent::EufSolverInterface& s = euf();
        for (const Lit& l : assigned) {
            const Term* a = l.atom;
            if (e_.tm.is_equality(a->get_symbol(), nullptr)) {
                const Term* va = s.get_model_value(a->get_child(0));
                const Term* vb = s.get_model_value(a->get_child(1));
                ASSERT_TRUE(va && vb) << a->to_str();
                EXPECT_EQ(va == vb, l.positive) << lits_text({l});
            } else {
                // An argument may be valued by an interface term of the
                // class of its truth value; a Boolean constant that is no
                // argument is no term of the solver.
                const Term* truth = l.positive ? e_.tm.make_true() : e_.tm.make_false();
                const Term* va = s.get_model_value(a);
                if (all_vars_ && (va || a->get_arity() > 0)) {
                    EXPECT_EQ(va, s.get_model_value(truth)) << lits_text({l});
                } else if (!all_vars_) {
                    EXPECT_EQ(va, truth) << lits_text({l});
                }
            }
        }
    }

    // Every theory clause that reached the engine is valid, and everything
    // the solver gave is inconsistent, in a fresh e-graph and by brute force.
    void check_given() {
        zent::euf::Solver& fresh = *fresh_;
        for (zent::dpll::Clause* c : e_->get_stored_tlemmas()) {
            std::vector<Lit> negation;
            for (std::uint32_t k = 0; k < c->size(); ++k) {
                const int var = dplltesting::lit_var((*c)[k]);
                const std::vector<const Term*>& terms = e_->get_var_terms();
                if (static_cast<std::size_t>(var) < terms.size() && terms[var]) {
                    negation.push_back(Lit{terms[var], dplltesting::lit_sign((*c)[k])});
                }
            }
            fresh.reset();
            EXPECT_FALSE(assert_all(fresh, negation)) << "theory clause " << lits_text(negation);
            EXPECT_FALSE(brute_force_satisfiable(e_.tm, negation));
        }
        for (const RecordingEuf::Given& g : euf().given) {
            fresh.reset();
            EXPECT_FALSE(assert_all(fresh, g.inconsistent))
                << g.what << ": " << lits_text(g.inconsistent);
            EXPECT_FALSE(brute_force_satisfiable(e_.tm, g.inconsistent)) << g.what;
            if (g.proof) {
                ProofChecker checker(e_.tm, g.inconsistent);
                checker.check_conflict(g.proof);
                for (const std::string& err : checker.errors) {
                    ADD_FAILURE() << g.what << " proof: " << err << "\n"
                                  << proof_text(g.proof) << "\nfrom " << lits_text(g.inconsistent);
                }
            }
        }
        for (RecordingEuf::Given& g : euf().given) {
            if (g.proof) {
                g.proof->unref();
            }
        }
        euf().given.clear();
    }

private:
    void set_up(const Settings& settings) {
        settings.apply(e_.config);
        e_.config.model_generation = true;
        // The sort is Int, but with no arithmetic its terms are uninterpreted
        // and its numerals distinct.
        e_.config.theory.la.enabled = false;
        e_.config.dpll.store_tlemmas = true;
        manager_.reset(new zent::TheoryManager(&e_.config.theory, &e_.tm, &e_.get(), &factory_));
        e_->set_theory_manager(manager_.get());
        factory_.euf->engine = &e_.get();
    }

    dplltesting::Engine e_;
    Vocabulary v_;
    Generator gen_;
    RecordingFactory factory_;
    std::unique_ptr<zent::TheoryManager> manager_;
    bool all_vars_;
    std::vector<const Term*> atoms_;
    std::vector<int> consistent_;
    // Made once: a new e-graph costs its pools' first chunks.
    std::unique_ptr<zent::euf::Solver> fresh_ = std::make_unique<zent::euf::Solver>(&e_.tm);
};

class EufSearchTest : public ::testing::TestWithParam<Settings> {
protected:
    void run_rounds(bool boolean_arguments);
};

TEST_P(EufSearchTest, AnswersAsBruteForceUnderPushAndPop) {
    run_rounds(false);
}

TEST_P(EufSearchTest, BooleanArgumentsAnswerAsBruteForceUnderPushAndPop) {
    run_rounds(true);
}

void EufSearchTest::run_rounds(bool boolean_arguments) {
    int sat = 0;
    int unsat = 0;
    for (unsigned round = 0; round < 30; ++round) {
        Problem pb(1000 * round + 17, GetParam(), boolean_arguments);
        std::vector<Clauses> scopes(1);
        for (int step = 0; step < 12; ++step) {
            const int op = pb.gen().pick(10);
            if (op < 2 && scopes.size() < 4) {
                pb.engine().push_backtrack_point();
                scopes.emplace_back();
            } else if (op < 4 && scopes.size() > 1) {
                pb.engine().pop_backtrack_point();
                scopes.pop_back();
            } else {
                const int n = 1 + pb.gen().pick(3);
                for (int c = 0; c < n; ++c) {
                    Clause clause;
                    const int width = (scopes.size() == 1 ? 2 : 1) + pb.gen().pick(3);
                    for (int k = 0; k < width; ++k) {
                        clause.emplace_back(pb.gen().pick(pb.num_atoms()), pb.gen().pick(2) == 0);
                    }
                    pb.add(clause);
                    scopes.back().push_back(clause);
                }
            }
            Clauses all;
            for (const Clauses& s : scopes) {
                all.insert(all.end(), s.begin(), s.end());
            }
            const bool expected = pb.expected(all);
            ASSERT_EQ(pb.engine().solve(), expected) << "round " << round << " step " << step;
            if (expected) {
                ++sat;
                pb.check_model(all);
            } else {
                ++unsat;
            }
            pb.check_given();
            if (HasFailure()) {
                FAIL() << "round " << round << " step " << step;
            }
        }
    }
    EXPECT_GT(sat, 0);
    EXPECT_GT(unsat, 0);
}

// u0 = un through n diamonds (u_i = v_i and v_i = u_i+1, or u_i = w_i and
// w_i = u_i+1) over a sort of their own, and u0 != un: unsatisfiable, and
// satisfiable with one diamond left out. The answers are known by
// construction; every conflict, explanation and lemma is checked, and the
// default settings learn transitivity lemmas on the way.
TEST_P(EufSearchTest, DiamondsAnswerByConstruction) {
    for (int n = 2; n <= 6; ++n) {
        for (int missing : {-1, n / 2}) {
            SCOPED_TRACE(testing::Message() << "depth " << n << " missing " << missing);
            Problem pb(GetParam(), [n](TermManager& tm) {
                const zent::DataType* u = tm.get_simple_type("U", false);
                auto constant = [&tm, u](const std::string& name) {
                    return tm.make_constant(tm.make_symbol(name, u));
                };
                std::vector<const Term*> x;
                for (int i = 0; i <= n; ++i) {
                    x.push_back(constant("u" + std::to_string(i)));
                }
                std::vector<const Term*> atoms;
                for (int i = 0; i < n; ++i) {
                    const Term* y = constant("v" + std::to_string(i));
                    const Term* z = constant("w" + std::to_string(i));
                    const Term* xi = x[static_cast<std::size_t>(i)];
                    const Term* xj = x[static_cast<std::size_t>(i + 1)];
                    for (const Term* a : {tm.make_equal(xi, y), tm.make_equal(y, xj),
                                          tm.make_equal(xi, z), tm.make_equal(z, xj)}) {
                        atoms.push_back(a);
                    }
                }
                atoms.push_back(tm.make_equal(x.front(), x.back()));
                return atoms;
            });
            for (int i = 0; i < n; ++i) {
                if (i == missing) {
                    continue;
                }
                for (int left : {0, 1}) {
                    for (int right : {2, 3}) {
                        pb.add({{4 * i + left, true}, {4 * i + right, true}});
                    }
                }
            }
            pb.add({{4 * n, false}});
            ASSERT_EQ(pb.engine().solve(), missing >= 0);
            pb.check_given();
            const bool learns = n == 6 && missing < 0 && std::string(GetParam().name) == "plain";
            for (const auto& [name, value] : pb.euf().get_stats()) {
                if (learns && name == "transitivity lemmas generated") {
                    EXPECT_GT(std::stoi(value), 0);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EufSearchTest,
    ::testing::Values(
        Settings{"plain", [](zent::Configuration&) {}},
        Settings{"dyn_ack_1", [](zent::Configuration& c) { c.theory.euf.dyn_ack = 1; }},
        Settings{"dyn_ack_2",
                 [](zent::Configuration& c) {
                     c.theory.euf.dyn_ack = 2;
                     c.theory.euf.dyn_ack_limit = 3;
                 }},
        Settings{"proofs",
                 [](zent::Configuration& c) {
                     c.proof_generation = true;
                     c.theory.euf.dyn_ack = 2;
                 }},
        Settings{"no_transitivity_lemmas",
                 [](zent::Configuration& c) { c.theory.euf.transitivity_lemmas = false; }},
        Settings{"transitivity_lemmas_limited",
                 [](zent::Configuration& c) {
                     c.theory.euf.transitivity_lemmas_threshold = 1;
                     c.theory.euf.transitivity_lemmas_limit = 2;
                     c.proof_generation = true;
                 }},
        Settings{"random_decisions",
                 [](zent::Configuration& c) {
                     c.dpll.restart_strategy = 1;
                     c.dpll.restart_initial = 2;
                     c.dpll.branching_random_frequency = 0.3;
                 }}),
    [](const ::testing::TestParamInfo<Settings>& info) { return std::string(info.param.name); });

} // namespace
