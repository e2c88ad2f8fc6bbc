// Helpers of the theory-manager tests: theory fronts with scripted answers
// that record what they are told, a factory that puts them in the manager,
// and an engine with a manager over them.
#ifndef TESTS_ZENTROV_DPLL_THEORY_TESTING_H
#define TESTS_ZENTROV_DPLL_THEORY_TESTING_H

#include "tests/zentrov/dpll/dpll_testing.h"

#include "zentrov/dpll/theorymanager.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/arr/arrsolverinterface.h"
#include "zentrov/theory/bv/bvsolverinterface.h"
#include "zentrov/theory/euf/cardinalitychecker.h"
#include "zentrov/theory/euf/eufsolverinterface.h"
#include "zentrov/theory/fp/fpbvcombination.h"
#include "zentrov/theory/fp/fpsolverinterface.h"
#include "zentrov/theory/la/lasolverinterface.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace theorytesting {

using namespace dplltesting;
using zent::Term;
using zent::TheoryLit;
using zent::TheoryManager;
using zent::TheorySolver;

// The calls that the scripted components receive, in order, as
// "name:operation".
using CallLog = std::vector<std::string>;

// A front whose answers are scripted by the test. By default it takes every
// atom, finds nothing alien, answers every assumption and check with
// consistency and has nothing to imply, explain or add.
template <class Front> class Scripted : public Front {
public:
    // Args are taken by value and handed on to Front, which suits the plain pointers the factory
    // passes. The log may be null, in which case note() drops its entries.
    template <class... Args> Scripted(CallLog* log, Args... args) : Front(args...), log_(log) {}
    using Front::assume;
    using Front::build_model;

    // Asked once for each atom in tell_atom(), which uses the answer for both halves of the pair
    // it returns. A script can therefore not make the two halves differ.
    std::function<bool(const Term*)> takes = [](const Term*) { return true; };
    // Tests use this to split terms between solvers: a front that calls order atoms alien leaves
    // their arguments out of its group.
    std::function<bool(const Term*)> alien = [](const Term*) { return false; };
    // The answer of equal_in_model(). With the default, no pair is equal in this front's model, so
    // scripting one front to say true for x and y while another keeps the default creates a model
    // disagreement.
    std::function<bool(const Term*, const Term*)> equal = [](const Term*, const Term*) {
        return false;
    };
    std::function<bool(const Term*, const Term*)> interesting = [](const Term*, const Term*) {
        return false;
    };
    // Shared by both assume() overloads, so literals and equalities succeed or fail together.
    bool assume_answer = true;
    // Returned for approximate and complete checks alike; only the log tells the two apart.
    bool check_answer = true;
    // Copied out by get_conflict() and not consumed, so it stays in force until the test changes
    // it.
    std::vector<TheoryLit> conflict;
    // Handed out from the front, each entry once; when none is left, get_next_implied() answers
    // tlit_Undef.
    std::deque<TheoryLit> implied;
    // By the literal's word; an absent literal is declined.
    std::map<std::uintptr_t, std::vector<TheoryLit>> explanations;
    // Each entry pairs the literals of a lemma with the result get_lemma() returns for it. Entries
    // are consumed in order.
    std::deque<std::pair<std::vector<TheoryLit>, TheorySolver::LemmaResult>> lemmas;
    // A term without an entry has no value: get_model_value() returns null for it.
    std::map<const Term*, const Term*> values;
    TheorySolver::Stats stats;

    // Holds only what came through the literal overload of assume(); an assumed equality leaves
    // its trace in the log alone.
    std::vector<TheoryLit> assumed;
    std::vector<const Term*> told;
    std::vector<const Term*> retracted;
    // Filled in call order with repeats kept, so a test can see a term notified twice. These
    // calls, and those behind unnotified, write nothing to the log.
    std::vector<const Term*> notified;
    std::vector<const Term*> unnotified;
    std::vector<void*> retracted_lemmas;
    // The levels backtracked to; the log shows only that a cancel happened, not how far.
    std::vector<int> cancelled_to;

    // The atom is recorded before the script is asked, so told also holds the atoms this front
    // refused.
    std::pair<bool, bool> tell_atom(const Term* atom) override {
        note("tell");
        told.push_back(atom);
        const bool take = takes(atom);
        return {take, take};
    }
    void retract_atom(const Term* atom) override {
        note("retract");
        retracted.push_back(atom);
    }
    void new_decision_level() override { note("level"); }
    void cancel_until(int level) override {
        note("cancel");
        cancelled_to.push_back(level);
    }
    void push_backtrack_point() override { note("push"); }
    void pop_backtrack_point() override { note("pop"); }
    bool assume(TheoryLit lit) override {
        note("assume");
        assumed.push_back(lit);
        return assume_answer;
    }
    // The text of the equality goes into the log entry, as the equality is not kept anywhere else.
    bool assume(zent::TheoryEq* eq) override {
        note("assume_eq " + eq->to_str());
        return assume_answer;
    }
    bool check(bool approximate) override {
        note(approximate ? "check approx" : "check complete");
        return check_answer;
    }
    void get_conflict(std::vector<TheoryLit>& out) override { out = conflict; }
    // A new empty proof on each call. Nothing here keeps the pointer, so it belongs to the caller;
    // the other proof getters do the same.
    zent::proof::Proof* get_conflict_proof() override { return new zent::proof::Proof(); }
    TheoryLit get_next_implied() override {
        if (implied.empty()) {
            return zent::tlit_Undef;
        }
        const TheoryLit l = implied.front();
        implied.pop_front();
        return l;
    }
    // The flag is ignored. When the literal is declined, out is left untouched; otherwise its
    // former content is replaced.
    bool get_explanation(TheoryLit lit, bool, std::vector<TheoryLit>& out) override {
        auto it = explanations.find(lit.get_word());
        if (it == explanations.end()) {
            return false;
        }
        out = it->second;
        return true;
    }
    zent::proof::Proof* get_implied_proof(TheoryLit) override { return new zent::proof::Proof(); }
    bool has_lemmas() override { return !lemmas.empty(); }
    // Needs a lemma in the queue, so has_lemmas() must have answered true. Literals and result are
    // both copied before pop_front() destroys the entry.
    TheorySolver::LemmaResult get_lemma(std::vector<TheoryLit>& out) override {
        out = lemmas.front().first;
        const TheorySolver::LemmaResult r = lemmas.front().second;
        lemmas.pop_front();
        return r;
    }
    zent::proof::Proof* get_lemma_proof(void*) override { return new zent::proof::Proof(); }
    // Only records the handle; it is neither read nor freed.
    void retract_lemma(void* handle) override { retracted_lemmas.push_back(handle); }
    void build_model() override { note("build_model"); }
    const Term* get_model_value(const Term* t) override {
        auto it = values.find(t);
        return it == values.end() ? nullptr : it->second;
    }
    void build_abstract_model() override { note("abstract_model"); }
    bool equal_in_model(const Term* a, const Term* b) override { return equal(a, b); }
    bool is_alien(const Term* t) override { return alien(t); }
    void notify_interface_term(const Term* t) override { notified.push_back(t); }
    void retract_interface_term(const Term* t) override { unnotified.push_back(t); }
    bool is_interesting_interface_equality(const Term* a, const Term* b) override {
        return interesting(a, b);
    }
    TheorySolver::Stats get_stats() const override { return stats; }

protected:
    // Prefixes the entry with the front's own name, as in "euf:abstract_model", so that one log
    // can serve several fronts and show their relative order. The explicit this-> is needed
    // because get_name() comes from a base that depends on the template parameter.
    void note(const std::string& what) {
        if (log_) {
            log_->push_back(std::string(this->get_name()) + ":" + what);
        }
    }

    // Not owned; the log must outlive the front.
    CallLog* log_;
};

// Adds the two model calls particular to the equality solver. The using declaration for
// build_model keeps the version without arguments visible, which the overload declared here would
// otherwise hide.
class ScriptedEuf : public Scripted<zent::EufSolverInterface> {
public:
    using Scripted::build_model;
    using Scripted::Scripted;

    // Keyed by the term passed to get_model_congruence_class(); an absent key gives null.
    std::map<const Term*, std::vector<const Term*>> classes;
    // One entry per call of build_model(terms), in the iteration order of the hash set, so compare
    // the contents without relying on order.
    std::vector<std::vector<const Term*>> models_built;

    void build_model(const zent::hsh::HashSet<const Term*>& terms) override {
        note("build_model");
        models_built.emplace_back(terms.begin(), terms.end());
    }
    // The result points into classes. It survives insertions of other keys, but not the removal of
    // its own entry.
    const std::vector<const Term*>* get_model_congruence_class(const Term* value) override {
        auto it = classes.find(value);
        return it == classes.end() ? nullptr : &it->second;
    }
};

// A cardinality checker whose verdict and lemmas come from the test. Unlike the scripted fronts it
// writes to the log without a null check, so it needs a real one.
class ScriptedCardinality : public zent::CardinalityChecker {
public:
    ScriptedCardinality(CallLog* log, zent::euf::Solver* solver)
        : CardinalityChecker(solver), log_(log) {}

    // The answer of check(), independent of whether found holds lemmas.
    bool violation = false;
    // Lemmas waiting for the next check(), which appends them to the inherited lemmas_ and empties
    // this list. A second check adds nothing unless the test fills it again.
    std::vector<std::vector<TheoryLit>> found;
    std::vector<zent::TheorySolver*> checked_solvers() const { return solvers_; }

    bool check() override {
        log_->push_back("cardinality:check");
        for (const auto& lemma : found) {
            lemmas_.push_back(lemma);
        }
        found.clear();
        return violation;
    }
    void begin_build_model() override { log_->push_back("cardinality:begin"); }
    void end_build_model() override { log_->push_back("cardinality:end"); }
    // Makes a lemma available at once, without a check() and without a log entry.
    void queue(const std::vector<TheoryLit>& lemma) { lemmas_.push_back(lemma); }

private:
    CallLog* log_;
};

class ScriptedFpBv : public zent::FpBvDpllCombination {
public:
    using FpBvDpllCombination::FpBvDpllCombination;
    // Takes effect only when both the floating-point and the bit-vector listener are set;
    // otherwise activate_interface_equalities() stays false whatever the test chose.
    bool activates = false;
    bool activate_interface_equalities() override {
        return fp_listener_ && bv_listener_ && activates;
    }
    zent::Logger* get_logger() const { return logger_; }
};

// Puts the scripted components in the manager and keeps pointers to them.
struct ScriptedFactory : zent::TheorySolverFactory {
    explicit ScriptedFactory(CallLog* log) : log(log) {}

    // The raw pointer is saved before the return, since returning s gives ownership to the caller.
    // The other make methods follow the same pattern, so the saved pointers are valid only while
    // the caller keeps the components alive.
    std::unique_ptr<zent::EufSolverInterface> make_euf(zent::Configuration::Theory::Euf* c,
                                                       zent::TermManager* tm) override {
        auto s = std::make_unique<ScriptedEuf>(log, c, tm);
        euf = s.get();
        return s;
    }
    std::unique_ptr<zent::LaSolverInterface> make_la(zent::Configuration::Theory::La* c,
                                                     zent::TermManager* tm) override {
        auto s = std::make_unique<Scripted<zent::LaSolverInterface>>(log, c, tm);
        la = s.get();
        return s;
    }
    std::unique_ptr<zent::BVSolverInterface> make_bv(zent::Configuration::Theory::Bv* c,
                                                     zent::TermManager* tm,
                                                     zent::DpllSolver* d) override {
        auto s = std::make_unique<Scripted<zent::BVSolverInterface>>(log, c, tm, d);
        bv = s.get();
        return s;
    }
    std::unique_ptr<zent::FPSolverInterface> make_fp(zent::Configuration::Theory::Fp* c,
                                                     zent::TermManager* tm,
                                                     zent::DpllSolver* d) override {
        auto s = std::make_unique<Scripted<zent::FPSolverInterface>>(log, c, tm, d);
        fp = s.get();
        return s;
    }
    std::unique_ptr<zent::ArrSolverInterface>
    make_arr(zent::Configuration::Theory::Arr* c, zent::TermManager* tm, TheorySolver* e) override {
        auto s = std::make_unique<Scripted<zent::ArrSolverInterface>>(log, c, tm, e);
        arr = s.get();
        return s;
    }
    std::unique_ptr<zent::CardinalityChecker>
    make_cardinality_checker(zent::euf::Solver* solver) override {
        auto s = std::make_unique<ScriptedCardinality>(log, solver);
        cardinality = s.get();
        return s;
    }
    std::unique_ptr<zent::FpBvDpllCombination>
    make_fp_bv_combination(zent::TermManager* tm, zent::DpllSolver* d,
                           zent::Logger* logger) override {
        auto s = std::make_unique<ScriptedFpBv>(tm, d, logger);
        fp_bv = s.get();
        return s;
    }

    // Passed to each component that logs; ScriptedFpBv gets none.
    CallLog* log;
    // This and the pointers below are null until the matching make method has run, and a later run
    // replaces them.
    ScriptedEuf* euf = nullptr;
    Scripted<zent::LaSolverInterface>* la = nullptr;
    Scripted<zent::BVSolverInterface>* bv = nullptr;
    Scripted<zent::FPSolverInterface>* fp = nullptr;
    Scripted<zent::ArrSolverInterface>* arr = nullptr;
    ScriptedCardinality* cardinality = nullptr;
    ScriptedFpBv* fp_bv = nullptr;
};

// The manager with its protected state in reach.
class ManagerProbe : public TheoryManager {
public:
    using TheoryManager::arg_positions_;
    using TheoryManager::conflict_solver_;
    using TheoryManager::const_eq_occs_;
    using TheoryManager::const_eqs_;
    using TheoryManager::eq_propagator_;
    using TheoryManager::extra_ieqs_;
    using TheoryManager::free_lemma_ids_;
    using TheoryManager::implied_by_;
    using TheoryManager::implied_cursor_;
    using TheoryManager::interface_terms_;
    using TheoryManager::lemmas_;
    using TheoryManager::necessary_ieqs_;
    using TheoryManager::no_scan_vars_;
    using TheoryManager::non_theory_vars_;
    using TheoryManager::pending_pairs_;
    using TheoryManager::scan_suppressed_;
    using TheoryManager::stats_;
    using TheoryManager::term_groups_;
    using TheoryManager::TheoryManager;
    using TheoryManager::undo_;
    using TheoryManager::var_solvers_;
};

// An engine, a theory manager over scripted components, and the log of
// both: a test changes the settings, then calls make().
struct Theories {
    // Members are destroyed in reverse order, so the engine, its term manager and its
    // configuration outlive the manager that was given pointers to them. The same holds for the
    // call log and the factory.
    Engine e;
    CallLog calls;
    ScriptedFactory factory{&calls};
    std::unique_ptr<ManagerProbe> manager;
    zent::Logger logger;
    std::ostringstream log_text;
    std::unique_ptr<zent::PolarityChecker> polarity;

    ManagerProbe& make(int verbosity = 0) {
        // The manager reads the engine's own configuration through a pointer, so some settings,
        // such as pairwise_interface_eq, can still be changed between rounds after make().
        manager.reset(new ManagerProbe(&e.config.theory, &e.tm, &e.get(), &factory));
        e->set_theory_manager(manager.get());
        // Everything logged goes to log_text, where log_lines() reads it; a higher verbosity is
        // needed for tests that look for detailed messages.
        logger.set_stream(log_text);
        logger.set_verbosity(verbosity);
        logger.enable_all_sections(true);
        manager->set_logger(&logger);
        // A new checker starts without the polarities of an earlier one. A test that swaps it
        // later must also hand the new one to the manager, as the manager holds a plain pointer.
        polarity.reset(new zent::PolarityChecker(&e.tm));
        manager->set_polarity_checker(polarity.get());
        return *manager;
    }
    // Lets th->x reach the manager while th.x reaches this struct. Null until make() has been
    // called.
    ManagerProbe* operator->() { return manager.get(); }
    ~Theories() {
        // This body runs before any member is destroyed, so the engine lets go of the manager
        // while both still exist. The guard covers an engine that was never created.
        if (e.engine) {
            e->set_theory_manager(nullptr);
        }
    }

    const zent::DataType* sort(const std::string& name) {
        return e.tm.get_simple_type(name, false);
    }
    const Term* constant(const std::string& name, const zent::DataType* type) {
        return e.tm.make_constant(e.tm.make_symbol(name, type));
    }
    const Term* int_constant(const std::string& name) {
        return constant(name, e.tm.get_integer_type());
    }
    const Term* bool_constant(const std::string& name) {
        return constant(name, e.tm.get_bool_type());
    }
    // The engine variable of the term, made when needed.
    int var(const Term* t) {
        int v = -1;
        // Making the variable is also what gets an atom told to the manager, so many tests call
        // var() for that effect and ignore the number.
        e->make_proxy(t, v);
        return v;
    }
    // Lines of the log, without the empty last one.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        // Reads a copy of the text, so the log is not consumed and can be read again.
        std::istringstream in(log_text.str());
        std::string line;
        // A final newline yields no extra entry: "a\nb\n" gives "a" and "b". An empty line in the
        // middle is kept.
        while (std::getline(in, line)) {
            lines.push_back(line);
        }
        return lines;
    }
};

} // namespace theorytesting

#endif
