; The split of the disequality makes (<= (f x2) x0) an atom of a lemma;
; asserted later, it is scanned like any atom of the problem, so that the
; arithmetic solver gives (f x2) its value in the model.
(set-logic QF_UFLIA)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun f (Int) Int)
(check-sat-assuming ((not (= (f x2) x0)) (<= (ite (and (<= 6 x1) (<= x1 7)) (- 3) (- 6)) x2)))
(assert (<= (f x2) x0))
(check-sat)
