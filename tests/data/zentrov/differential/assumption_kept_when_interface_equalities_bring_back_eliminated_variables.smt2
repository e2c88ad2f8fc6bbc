; QF_UFBV, under the preprocessor and interface_eq_policy=1: the interface equalities'
; words bring back eliminated variables, and the assumption must hold in the model
(set-logic QF_UFBV)
(declare-fun p0 () Bool)
(declare-fun p2 () Bool)
(declare-fun x1 () (_ BitVec 1))
(declare-fun x2 () (_ BitVec 1))
(declare-fun |3| () (_ BitVec 1))
(declare-fun g ((_ BitVec 1) (_ BitVec 1)) (_ BitVec 1))
(assert (bvsle (let ((t0 |3|)) (ite p0 t0 (ite (bvslt (_ bv1 1) x1) #b0 t0))) (g x2 |3|)))
(check-sat-assuming (p2))
