; x1 and (f (f y)) reach the arithmetic solver, which gives no value to x1 after the
; first check: the equality model must value it, not a 0 of the arithmetic solver.
(set-logic QF_UFLIA)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun y () Int)
(declare-fun f (Int) Int)
(assert ((_ divisible 2) x2))
(check-sat-assuming ((not (= (f x1) (- y)))))
(assert (> (ite (>= x2 (- 2)) y 221884362752) (f (f y))))
(check-sat)
