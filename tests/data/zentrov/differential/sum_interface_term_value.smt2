; A sum that only interface equalities mention takes its value from its
; summands: a function of it agrees with the arithmetic model.
(set-logic QF_UFLRA)
(declare-fun x0 () Real)
(declare-fun x1 () Real)
(declare-fun x2 () Real)
(declare-fun y3 () Real)
(declare-fun f (Real) Real)
(assert (> x0 (f (+ y3 x1))))
(push 1)
(assert (or (distinct (f x0) x2) (= (f y3) 6 6)))
(check-sat)
