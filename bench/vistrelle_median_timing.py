"""The timing of the structure viewer's scipy yardsticks (bench/numpy_reference.h).

write_median(run, repeats, output) calls run() `repeats` times and writes
"SECONDS COUNT SUM CPU_SECONDS" to `output`: the median time of one call,
the count the last call returned, that count again as the sum to compare,
and the median processor time.
"""
import statistics
import time


def write_median(run, repeats, output):
    times, cpu, count = [], [], 0
    for _ in range(repeats):
        t, c = time.perf_counter(), time.process_time()
        count = run()
        times.append(time.perf_counter() - t)
        cpu.append(time.process_time() - c)
    with open(output, "w") as f:
        f.write("%.9f %d %d %.9f\n" % (statistics.median(times), count, count,
                                       statistics.median(cpu)))
