import { availableParallelism } from "node:os";

// The cores this run may use (taskset and cgroup limits included). Each browser worker runs a
// Chromium of its own, a renderer and a GPU process beside the test: two cores a worker.
export const cores = availableParallelism();
export const browserWorkers = Math.max(1, Math.min(4, Math.floor(cores / 2)));
// A machine with fewer cores than the suites were written on is slower at everything: the
// limits on a wait (never the waits themselves) grow with it.
export const slowness = Math.max(1, 4 / cores);
