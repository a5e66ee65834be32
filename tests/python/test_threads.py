"""Two models solved from two Python threads at once give the results of
each alone, and the interpreter runs other threads while the solver works."""

import threading
import time

import numpy as np

import zavoran


def dipole(segments, length=0.5):
    return (
        zavoran.Model()
        .wire(1, segments, (0, 0, -length / 2), (0, 0, length / 2), 0.001)
        .frequency(299.8)
        .voltage_source(1, (segments + 1) // 2)
        .pattern(19, 1, dtheta=10)
    )


def test_two_threads_give_the_results_of_each_alone():
    models = [dipole(41), dipole(61, 0.7)]
    alone = [zavoran.run(m, threads=2) for m in models]
    together = [None, None]

    def solve(k):
        together[k] = zavoran.run(models[k], threads=2)

    workers = [threading.Thread(target=solve, args=(k,)) for k in range(2)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    for a, t in zip(alone, together):
        assert np.array_equal(a.current, t.current)
        assert np.array_equal(a.input_impedance, t.input_impedance)
        assert np.array_equal(a.patterns[0].total_db, t.patterns[0].total_db)


def test_the_interpreter_is_free_while_the_solver_runs():
    model = dipole(1500, 20.0)
    done = threading.Event()
    start = time.monotonic()
    worker = threading.Thread(target=lambda: (zavoran.run(model, threads=1), done.set()))
    worker.start()
    # Held by the solver, the interpreter would not come back here until it
    # finished: the longest gap between two ticks would be the whole run.
    ticks = [time.monotonic()]
    while not done.is_set():
        time.sleep(0.001)
        ticks.append(time.monotonic())
    worker.join()
    run_time = ticks[-1] - start
    assert run_time > 0.2, "the run must take long enough to see the gaps"
    assert max(np.diff(ticks)) < run_time / 4
