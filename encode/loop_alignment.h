// Marks a function whose loop carries a codec's throughput.
//
// The linker places this layer's code after the exports and the other
// layers, so any change there moves it; how a short loop falls across the
// processor's 32- and 64-byte fetch windows then shifts its speed by up to a
// quarter. Starting each such function at a 64-byte boundary keeps its
// loops where they are whatever comes before it.
#ifndef ZEMBO_ENCODE_LOOP_ALIGNMENT_H
#define ZEMBO_ENCODE_LOOP_ALIGNMENT_H

#define ZEMBO_HOT_LOOP __attribute__((aligned(64)))

#endif  // ZEMBO_ENCODE_LOOP_ALIGNMENT_H
