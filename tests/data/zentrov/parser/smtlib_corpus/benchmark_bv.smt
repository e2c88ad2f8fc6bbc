4(benchmark bv :logic QF_BV :extrafuns ((v BitVec[32]) (m Array[32:8]))
:formula (and (= (extract[7:0] v) (select m v)) (= bv5[8] bvbin00000101) (bvult (zero_extend[24] bvhexFF) v) (= (ite (= v v) bit0 bit1) bit1) (distinct 1.5 n 2))
)
