; The constants of an assumption's stand-in definition stay themselves when
; a later assertion would substitute them: the substitution is restated.
(set-logic QF_UFLRA)
(declare-fun p2 () Bool)
(declare-fun x0 () Real)
(declare-fun x1 () Real)
(declare-fun x2 () Real)
(declare-fun |3| () Real)
(declare-fun q (Real) Bool)
(check-sat-assuming (p2 (not (= (/ x2 2) x1)) (not (q (ite (> |3| x1 x0) (- 4) x2)))))
(assert (= 178509270016 x0 |3|))
(check-sat)
