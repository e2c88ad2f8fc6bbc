; The fresh variable that the equality substitution makes in a check inside a
; push stays its own after the pop, which retracts atoms told before it: the
; divisibility of the next check gets other variables, and the answer is sat.
(set-logic QF_LIA)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(assert (= (* 3 x2) (- (- 3) (* 4 x1))))
(push 1)
(check-sat)
(pop 1)
(check-sat-assuming ((not ((_ divisible 4) (+ x2 (- 5))))))
