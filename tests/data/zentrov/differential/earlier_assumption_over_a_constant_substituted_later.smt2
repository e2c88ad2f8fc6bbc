; An atom of an earlier check over a constant that a later assertion
; substitutes.
(set-logic QF_LIA)
(declare-fun p0 () Bool)
(declare-fun p2 () Bool)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun |3| () Int)
(check-sat-assuming ((not p0) (not (>= (ite (distinct |3| 3) (- 2) x1) (* 0 |3|))) (not (<= x2 x0))))
(assert (not (distinct 65481157632 |3|)))
(check-sat-assuming ((not p0) p2 ((_ divisible 3) (- x0))))
