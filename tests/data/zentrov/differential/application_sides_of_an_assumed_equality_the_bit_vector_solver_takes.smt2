; The assumed (= (g |3| x2) (f x2)) is the equality solver's, but the
; bit-vector solver takes it too and values both sides: of width 1, the
; cardinality check reads those values, which must follow the classes.
(set-logic QF_UFBV)
(declare-fun p2 () Bool)
(declare-fun x0 () (_ BitVec 1))
(declare-fun x2 () (_ BitVec 1))
(declare-fun |3| () (_ BitVec 1))
(declare-fun f ((_ BitVec 1)) (_ BitVec 1))
(declare-fun g ((_ BitVec 1) (_ BitVec 1)) (_ BitVec 1))
(check-sat-assuming ((bvult (bvnot x0) (f (_ bv0 1))) (not p2) (= (g |3| x2) (f x2))))
