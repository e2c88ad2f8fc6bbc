; The equalities over x0, x1 and x2 reach the arithmetic solver only through
; the atoms of its splits: their values come from the equality model, which
; keeps x0 and x1 apart.
(set-logic QF_UFLRA)
(declare-fun p1 () Bool)
(declare-fun x0 () Real)
(declare-fun x1 () Real)
(declare-fun x2 () Real)
(declare-fun |3| () Real)
(declare-fun q (Real) Bool)
(assert (q x1))
(assert (= (= x2 x1) (=> (or (distinct |3| x0) p1) (q x0))))
(check-sat)
