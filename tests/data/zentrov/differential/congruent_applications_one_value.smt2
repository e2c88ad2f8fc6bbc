; Congruent applications (f x0) and (f x2) keep one arithmetic value when the
; interface equality atom between them is made ahead and never assigned.
(set-logic QF_UFLIA)
(declare-fun p0 () Bool)
(declare-fun x0 () Int)
(declare-fun x2 () Int)
(declare-fun |3| () Int)
(declare-fun f (Int) Int)
(declare-fun g (Int Int) Int)
(assert (= 3 (g x2 (+ |3| 2 (f x0)))))
(assert (not (distinct x0 x2 |3|)))
(assert (>= (f x2) (- 869318117120 x0)))
(check-sat-assuming ((>= x2 |3|) (not p0)))
(check-sat)
