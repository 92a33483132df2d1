#pragma once

#include <functional>

// Runs fn(part, from, to) over the index range [0, n) cut into consecutive
// parts numbered from 0 (parallelParts(n, grain) of them), on the
// processors the computer has: the calling thread and the threads of a pool
// of our own take the parts one by one. Returns when every part is done; a
// part no thread of the pool gets to (all busy, or none can be made) is run
// by the calling thread. A range shorter than 2 * grain, a computer with one
// processor and a call made from inside a part run as one part in the
// calling thread.
//
// Parts must not depend on each other or on how the range is cut: each
// writes only what belongs to its own indices.
void parallelFor(int n, int grain, const std::function<void(int part, int from, int to)> &fn);

// The number of parts parallelFor cuts a range of n into.
int parallelParts(int n, int grain);

// As parallelFor, over the `parts` parts (at least one, at most n) that the
// caller has counted once with parallelParts and sized its own per-part
// storage by: part numbers stay below that count whatever the processors do
// meanwhile. Called from inside a part, the parts run one after another in
// the calling thread.
void parallelForParts(int n, int parts, const std::function<void(int part, int from, int to)> &fn);
