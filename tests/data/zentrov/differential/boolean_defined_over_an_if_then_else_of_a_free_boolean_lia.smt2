; p1 goes for its definition, whose if-then-else over the free p2 takes the
; branch of the truth given to p2.
(set-logic QF_LIA)
(declare-fun p1 () Bool)
(declare-fun p2 () Bool)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(assert (< x0 (* 3 x2)))
(assert (xor (>= (ite p2 4 x1) (- (- 1) (- 6))) p1))
(check-sat)
