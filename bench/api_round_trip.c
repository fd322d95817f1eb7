/* The C figure beside Python's: merako_mdio_read round trips through libmerako on one handle.
 * Usage: api_round_trip ADAPTER [CALLS]. Prints the median of 15 batches of CALLS round trips,
 * in microseconds per call, on one line. */
#include <merako.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int Compare(const void *a, const void *b)
{
    const double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

int main(int argc, char **argv)
{
    enum { kBatches = 15 };
    double perCall[kBatches];
    merako_t *dev = NULL;
    uint16_t value = 0;
    const long calls = argc > 2 ? strtol(argv[2], NULL, 10) : 2000;
    if (argc < 2 || calls <= 0) {
        fprintf(stderr, "usage: api_round_trip ADAPTER [CALLS]\n");
        return 2;
    }
    if (merako_open(argv[1], &dev) != MERAKO_OK) {
        fprintf(stderr, "api_round_trip: %s\n", merako_last_error());
        return 1;
    }
    for (int batch = 0; batch < kBatches; ++batch) {
        const double start = Now();
        for (long i = 0; i < calls; ++i) {
            if (merako_mdio_read(dev, 1, 0, &value) != MERAKO_OK) {
                fprintf(stderr, "api_round_trip: %s\n", merako_error(dev));
                merako_close(dev);
                return 1;
            }
        }
        perCall[batch] = (Now() - start) / (double)calls * 1e6;
    }
    merako_close(dev);
    qsort(perCall, kBatches, sizeof perCall[0], Compare);
    printf("%.3f\n", perCall[kBatches / 2]);
    return 0;
}
